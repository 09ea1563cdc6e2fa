// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleName.h"

#include <cstring>
#include <vector>

namespace sorvane
{
    namespace
    {
        bool isSeparator (juce::juce_wchar c) noexcept
        {
            return c == ' ' || c == '_' || c == '-' || c == '.' || c == '(' || c == ')' || c == '[' || c == ']'
                   || c == ',';
        }

        // A token of one to three digits whose value is a MIDI note.
        std::optional<int> parseNoteNumber (const juce::String& token)
        {
            if (token.isEmpty() || token.length() > 3 || ! token.containsOnly ("0123456789"))
                return {};

            const auto value = token.getIntValue();
            return value <= 127 ? std::optional<int> (value) : std::nullopt;
        }

        std::optional<VelocityLayer> parseLayer (const juce::String& token)
        {
            static const char* const markings[] = { "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff" };

            for (int i = 0; i < (int) std::size (markings); ++i)
                if (token == markings[i])
                    return VelocityLayer { VelocityLayer::Kind::marking, i, token };

            // Drum kits name their layers by how hard the hit was, in any case.
            static const char* const words[] = { "softest", "soft", "medium", "hard", "hardest" };

            for (int i = 0; i < (int) std::size (words); ++i)
                if (token.equalsIgnoreCase (words[i]) || (i == 2 && token.equalsIgnoreCase ("med")))
                    return VelocityLayer { VelocityLayer::Kind::word, i, token };

            for (auto* prefix : { "vel", "v" })
            {
                if (! token.startsWithIgnoreCase (prefix))
                    continue;

                const auto digits = token.substring ((int) std::strlen (prefix));

                if (digits.isNotEmpty() && digits.length() <= 3 && digits.containsOnly ("0123456789"))
                    return VelocityLayer { VelocityLayer::Kind::number, digits.getIntValue(), token };
            }

            return {};
        }

        std::optional<RoundRobinTake> parseTake (const juce::String& token)
        {
            const auto digits = token.substring (2);

            if (! token.startsWithIgnoreCase ("rr") || digits.isEmpty() || digits.length() > 3
                || ! digits.containsOnly ("0123456789"))
                return {};

            return RoundRobinTake { digits.getIntValue(), token };
        }

        StereoSide parseSide (const juce::String& token)
        {
            if (token.equalsIgnoreCase ("L"))
                return StereoSide::left;

            if (token.equalsIgnoreCase ("R"))
                return StereoSide::right;

            return StereoSide::none;
        }

        Diagnostic nameClash (Diagnostic::Kind kind, const juce::String& token, const juce::String& otherToken = {})
        {
            Diagnostic clash;
            clash.kind = kind;
            clash.token = token;
            clash.otherToken = otherToken;
            return clash;
        }

        // The name split at the separators, except that a minus between a note letter (with its
        // accidental) and the octave 1 or 2 stays inside the token: "C-1" is one note.
        std::vector<juce::String> splitIntoTokens (const juce::String& stem)
        {
            std::vector<juce::String> tokens;
            const auto length = stem.length();
            int start = 0;

            const auto endOfRun = [&stem, length] (int from)
            {
                while (from < length && ! isSeparator (stem[from]))
                    ++from;

                return from;
            };

            while (start < length)
            {
                if (isSeparator (stem[start]))
                {
                    ++start;
                    continue;
                }

                auto end = endOfRun (start);

                if (end < length && stem[end] == '-')
                {
                    const auto nextEnd = endOfRun (end + 1);
                    const auto joined = stem.substring (start, nextEnd);

                    if (parseNoteName (joined, MiddleC::c4).has_value()
                        && ! parseNoteName (stem.substring (start, end), MiddleC::c4).has_value())
                        end = nextEnd;
                }

                tokens.push_back (stem.substring (start, end));
                start = end;
            }

            return tokens;
        }
    } // namespace

    NameReading readSampleName (const juce::String& fileName, MiddleC middleC)
    {
        const auto dot = fileName.lastIndexOfChar ('.');
        const auto stem = dot >= 0 ? fileName.substring (0, dot) : fileName;

        NameReading reading;
        juce::String noteToken, numberToken;
        std::optional<int> number;
        bool severalNumbers = false;

        juce::StringArray pairTokens;

        for (auto& token : splitIntoTokens (stem))
        {
            if (reading.side != StereoSide::none || parseSide (token) == StereoSide::none)
                pairTokens.add (token);

            if (const auto note = parseNoteName (token, middleC))
            {
                if (*note < 0 || *note > 127)
                {
                    if (! reading.noteProblem.has_value())
                        reading.noteProblem = nameClash (Diagnostic::Kind::nameNoteOutOfRange, token);
                }
                else if (! reading.note.has_value())
                {
                    reading.note = note;
                    noteToken = token;
                }
                else if (*reading.note != *note && ! reading.noteProblem.has_value())
                {
                    reading.noteProblem = nameClash (Diagnostic::Kind::twoNotesInName, noteToken, token);
                }
            }
            else if (const auto value = parseNoteNumber (token))
            {
                if (number.has_value() && *number != *value)
                    severalNumbers = true;

                number = value;
                numberToken = token;
            }
            else if (const auto layer = parseLayer (token))
            {
                if (reading.layer.kind == VelocityLayer::Kind::none)
                    reading.layer = *layer;
                else if (! reading.layer.isSameLayerAs (*layer) && ! reading.layerProblem.has_value())
                    reading.layerProblem = nameClash (Diagnostic::Kind::twoLayersInName, reading.layer.token, token);
            }
            else if (const auto take = parseTake (token))
            {
                if (! reading.take.has_value())
                    reading.take = take;
                else if (reading.take->number != take->number && ! reading.takeProblem.has_value())
                    reading.takeProblem = nameClash (Diagnostic::Kind::twoTakesInName, reading.take->token, token);
            }
            else if (const auto side = parseSide (token); side != StereoSide::none)
            {
                if (reading.side == StereoSide::none)
                {
                    reading.side = side;
                    reading.sideToken = token;
                }
                else if (reading.side != side && ! reading.takeProblem.has_value())
                {
                    reading.takeProblem = nameClash (Diagnostic::Kind::bothSidesInName, reading.sideToken, token);
                }
            }
        }

        reading.pairName = pairTokens.joinIntoString (" ");

        if (number.has_value() && ! severalNumbers)
            reading.number = RoundRobinTake { *number, numberToken };

        if (reading.noteProblem.has_value())
            reading.note.reset();
        else if (! reading.note.has_value() && number.has_value() && ! severalNumbers)
        {
            reading.note = number;
            reading.noteIsNumber = true;
        }

        return reading;
    }
} // namespace sorvane
