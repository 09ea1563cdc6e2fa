// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteNames.h"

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

        bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

        int getPitchClass (juce::juce_wchar letter) noexcept
        {
            static constexpr int pitchClasses[] = { 9, 11, 0, 2, 4, 5, 7 }; // A to G
            return pitchClasses[juce::CharacterFunctions::toUpperCase (letter) - 'A'];
        }

        bool isNoteLetter (juce::juce_wchar c) noexcept { return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'); }

        // The octave of a note name: one digit, or -1 or -2; and 10, where middle C is C5 and the
        // top octave needs two digits.
        std::optional<int> parseOctave (const juce::String& text, MiddleC middleC)
        {
            if (text.length() == 1 && isDigit (text[0]))
                return (int) (text[0] - '0');

            if (text == "-1" || text == "-2")
                return -(int) (text[1] - '0');

            if (text == "10" && middleC == MiddleC::c5)
                return 10;

            return {};
        }

        constexpr juce::juce_wchar musicSharp = 0x266f, musicFlat = 0x266d;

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

    std::optional<int> parseNoteName (const juce::String& token, MiddleC middleC)
    {
        if (token.length() < 2 || ! isNoteLetter (token[0]))
            return {};

        auto note = getPitchClass (token[0]);
        auto octave = parseOctave (token.substring (1), middleC);
        const auto accidental = token[1];

        if (! octave.has_value()
            && (accidental == '#' || accidental == musicSharp || accidental == 'b' || accidental == musicFlat))
        {
            note += accidental == '#' || accidental == musicSharp ? 1 : -1;
            octave = parseOctave (token.substring (2), middleC);
        }

        if (! octave.has_value())
            return {};

        return note + 12 * (*octave + getOctaveOffset (middleC));
    }

    int getOctaveOffset (MiddleC middleC) noexcept
    {
        return middleC == MiddleC::c3 ? 2 : middleC == MiddleC::c4 ? 1 : 0;
    }

    juce::String getNoteName (int note, MiddleC middleC)
    {
        static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        const auto octave = (note < 0 ? (note - 11) / 12 : note / 12) - getOctaveOffset (middleC);
        return juce::String (names[((note % 12) + 12) % 12]) + juce::String (octave);
    }

    NameReading readSampleName (const juce::String& fileName, MiddleC middleC)
    {
        const auto dot = fileName.lastIndexOfChar ('.');
        const auto stem = dot >= 0 ? fileName.substring (0, dot) : fileName;

        NameReading reading;
        juce::String noteToken, numberToken;
        std::optional<int> number;
        bool severalNumbers = false;

        for (auto& token : splitIntoTokens (stem))
        {
            if (const auto note = parseNoteName (token, middleC))
            {
                if (*note < 0 || *note > 127)
                {
                    if (reading.noteProblem.isEmpty())
                        reading.noteProblem = "the note " + token + " is outside MIDI notes 0 to 127";
                }
                else if (! reading.note.has_value())
                {
                    reading.note = note;
                    noteToken = token;
                }
                else if (*reading.note != *note && reading.noteProblem.isEmpty())
                {
                    reading.noteProblem = "two different notes in the name (" + noteToken + " and " + token + ")";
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
                else if (! reading.layer.isSameLayerAs (*layer) && reading.layerProblem.isEmpty())
                    reading.layerProblem =
                        "two different velocity layers in the name (" + reading.layer.token + " and " + token + ")";
            }
            else if (const auto take = parseTake (token))
            {
                if (! reading.take.has_value())
                    reading.take = take;
                else if (reading.take->number != take->number && reading.takeProblem.isEmpty())
                    reading.takeProblem =
                        "two different round-robin takes in the name (" + reading.take->token + " and " + token + ")";
            }
            else if (const auto side = parseSide (token); side != StereoSide::none)
            {
                if (reading.side == StereoSide::none)
                {
                    reading.side = side;
                    reading.sideToken = token;
                }
                else if (reading.side != side && reading.takeProblem.isEmpty())
                {
                    reading.takeProblem =
                        "both sides of a stereo pair in the name (" + reading.sideToken + " and " + token + ")";
                }
            }
        }

        if (reading.noteProblem.isNotEmpty())
            reading.note.reset();
        else if (! reading.note.has_value() && number.has_value() && ! severalNumbers)
            reading.note = number;

        return reading;
    }
} // namespace sorvane
