// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapEdits.h"

#include <cmath>
#include <cstdlib>
#include <tuple>

namespace sorvane
{
    static auto asTuple (const SampleChoice& c)
    {
        return std::tie (c.leftOut,
                         c.root,
                         c.layer,
                         c.take,
                         c.side,
                         c.loNote,
                         c.hiNote,
                         c.loVel,
                         c.hiVel,
                         c.tuningCents,
                         c.volumeDecibels,
                         c.pan,
                         c.start,
                         c.loopOn,
                         c.loopStart,
                         c.loopEnd);
    }

    bool haveSameOptions (const MapOptions& a, const MapOptions& b)
    {
        const auto sameChoices =
            a.sampleChoices.size() == b.sampleChoices.size()
            && std::equal (a.sampleChoices.begin(),
                           a.sampleChoices.end(),
                           b.sampleChoices.begin(),
                           [] (const auto& x, const auto& y)
                           { return x.first == y.first && asTuple (x.second) == asTuple (y.second); });

        return sameChoices && a.mode == b.mode && a.middleC == b.middleC && a.spread == b.spread && a.loops == b.loops
               && a.findLoops == b.findLoops && a.mendLoops == b.mendLoops && a.checkPitch == b.checkPitch
               && a.findMiddleC == b.findMiddleC && a.tuneByAudio == b.tuneByAudio && a.trimSilence == b.trimSilence
               && a.layersByLoudness == b.layersByLoudness && a.choke == b.choke && a.rootChoices == b.rootChoices;
    }

    MapOptions editChoices (MapOptions options,
                            const juce::StringArray& files,
                            const std::function<void (SampleChoice&)>& change)
    {
        for (auto& file : files)
        {
            auto& choice = options.sampleChoices[file];
            change (choice);

            if (choice.isEmpty())
                options.sampleChoices.erase (file);
        }

        return options;
    }

    juce::String describeOptionsChange (const MapOptions& before, const MapOptions& after)
    {
        static const std::pair<MapMode, const char*> modes[] = {
            { MapMode::order, "order" },    { MapMode::names, "names" }, { MapMode::files, "files" },
            { MapMode::automatic, "auto" }, { MapMode::pitch, "pitch" }, { MapMode::drums, "drums" }
        };
        juce::StringArray changes;

        if (before.mode != after.mode)
            for (auto& [mode, word] : modes)
                if (mode == after.mode)
                    changes.add (juce::String ("Map by ") + word);

        if (before.middleC != after.middleC)
            changes.add ("Middle C as " + getNoteName (60, after.middleC));

        const auto toggle = [&] (bool was, bool is, const char* name)
        {
            if (was != is)
                changes.add (juce::String (name) + (is ? " on" : " off"));
        };

        toggle (before.spread, after.spread, "Spread keys");
        if (before.loops != after.loops || before.findLoops != after.findLoops)
            changes.add (! after.loops ? "Loops none" : after.findLoops ? "Loops found" : "Loops the file's");

        toggle (before.checkPitch, after.checkPitch, "Pitch check");
        toggle (before.trimSilence, after.trimSilence, "Trim silence");
        if (before.layersByLoudness != after.layersByLoudness)
            changes.add (after.layersByLoudness ? "Layers by loudness" : "Layers by names");

        toggle (before.choke, after.choke, "Choke hats");
        return changes.isEmpty() ? juce::String ("the options changed") : changes.joinIntoString (", ");
    }

    MapOptions leaveOut (MapOptions options, const juce::StringArray& files)
    {
        return editChoices (std::move (options), files, [] (SampleChoice& c) { c.leftOut = true; });
    }

    MapOptions putBack (MapOptions options, const juce::StringArray& files)
    {
        return editChoices (std::move (options), files, [] (SampleChoice& c) { c.leftOut = false; });
    }

    bool isLeftOut (const MapOptions& options, const juce::String& file)
    {
        const auto found = options.sampleChoices.find (file);
        return found != options.sampleChoices.end() && found->second.leftOut;
    }

    //==============================================================================
    /** A number and what follows it, where the text starts with one. */
    static std::optional<std::pair<double, juce::String>> readNumber (const juce::String& text)
    {
        const auto trimmed = text.trim().toStdString();
        char* end = nullptr;
        const auto value = std::strtod (trimmed.c_str(), &end);

        if (end == trimmed.c_str() || ! std::isfinite (value))
            return std::nullopt;

        return std::make_pair (value, juce::String (end).trim().toLowerCase());
    }

    /** A number with no unit, or one of those given. */
    static std::optional<double> readNumberIn (const juce::String& text, juce::StringArray units)
    {
        const auto number = readNumber (text);

        if (! number.has_value() || ! (number->second.isEmpty() || units.contains (number->second)))
            return std::nullopt;

        return number->first;
    }

    /** A key by its name ("C#4") or its number (0 to 127). */
    static std::optional<int> readKey (const juce::String& text, MiddleC middleC)
    {
        const auto trimmed = text.trim();

        if (trimmed.containsOnly ("0123456789"))
        {
            const auto key = trimmed.getIntValue();
            return trimmed.isNotEmpty() && trimmed.length() <= 3 && key <= 127 ? std::optional<int> (key)
                                                                               : std::nullopt;
        }

        const auto key = parseNoteName (trimmed, middleC);
        return key.has_value() && *key >= 0 && *key <= 127 ? key : std::nullopt;
    }

    /** Two values "a to b", "a-b" or "a..b" (a hyphen after a digit parts them, as in "C-1-G9"), or
        one for both.
    */
    static std::optional<std::pair<juce::String, juce::String>> splitRange (const juce::String& text)
    {
        auto t = text.trim()
                     .replace (" to ", " ")
                     .replace ("..", " ")
                     .replace (juce::CharPointer_UTF8 ("\xe2\x80\x93"), " ");

        for (int i = 1; i < t.length(); ++i)
            if (t[i] == '-' && juce::CharacterFunctions::isDigit (t[i - 1]))
                t = t.replaceSection (i, 1, " ");

        juce::StringArray parts;
        parts.addTokens (t, " ", {});
        parts.removeEmptyStrings();

        if (parts.size() == 1)
            return std::make_pair (parts[0], parts[0]);

        if (parts.size() == 2)
            return std::make_pair (parts[0], parts[1]);

        return std::nullopt;
    }

    /** A position, in seconds ("1.5", "1.5 s") or frames ("66150 frames"), inside the audio. */
    static std::optional<juce::int64> readPosition (const juce::String& text, const FieldContext& context)
    {
        const auto number = readNumber (text);

        if (! number.has_value() || number->first < 0)
            return std::nullopt;

        const auto& unit = number->second;
        juce::int64 frames = 0;

        if (unit == "frames" || unit == "frame" || unit == "f")
            frames = (juce::int64) std::llround (number->first);
        else if ((unit.isEmpty() || unit == "s" || unit == "sec" || unit == "seconds") && context.sampleRate > 0)
            frames = (juce::int64) std::llround (number->first * context.sampleRate);
        else
            return std::nullopt;

        if (context.numFrames > 0 && frames >= context.numFrames)
            return std::nullopt;

        return frames;
    }

    std::optional<juce::String> applyField (SampleChoice& choice,
                                            const MapLine& line,
                                            ChoiceField field,
                                            const juce::String& text,
                                            const FieldContext& context)
    {
        // An empty field gives the value back to the mapping.
        const auto cleared = text.trim().isEmpty();
        const auto& entry = line.entry;

        switch (field)
        {
            case ChoiceField::root:
            {
                if (cleared)
                    return choice.root.reset(), std::nullopt;

                const auto key = readKey (text, context.middleC);

                if (! key.has_value())
                    return juce::String ("a root is a note, such as " + getNoteName (60, context.middleC)
                                         + ", or a key from 0 to 127");

                choice.root = *key;
                return std::nullopt;
            }
            case ChoiceField::keys:
            {
                if (cleared)
                    return choice.loNote.reset(), choice.hiNote.reset(), std::nullopt;

                const auto range = splitRange (text);
                const auto lo = range ? readKey (range->first, context.middleC) : std::nullopt;
                const auto hi = range ? readKey (range->second, context.middleC) : std::nullopt;

                if (! lo.has_value() || ! hi.has_value() || *lo > *hi)
                    return juce::String ("keys are a note or two, the lower first, such as "
                                         + getNoteName (48, context.middleC) + " to "
                                         + getNoteName (59, context.middleC));

                choice.loNote = *lo;
                choice.hiNote = *hi;
                return std::nullopt;
            }
            case ChoiceField::velocities:
            {
                if (cleared)
                    return choice.loVel.reset(), choice.hiVel.reset(), std::nullopt;

                const auto range = splitRange (text);
                const auto lo = range ? readNumberIn (range->first, {}) : std::nullopt;
                const auto hi = range ? readNumberIn (range->second, {}) : std::nullopt;

                if (! lo || ! hi || *lo != std::floor (*lo) || *hi != std::floor (*hi) || *lo < 1 || *hi > 127
                    || *lo > *hi)
                    return juce::String ("velocities run from 1 to 127, the lower first, such as 1 to 63");

                choice.loVel = (int) *lo;
                choice.hiVel = (int) *hi;
                return std::nullopt;
            }
            case ChoiceField::tuning:
            {
                if (cleared)
                    return choice.tuningCents.reset(), std::nullopt;

                const auto cents = readNumberIn (text, { "cents", "cent", "ct", "c" });

                if (! cents || std::abs (*cents) > 1200)
                    return juce::String ("a tuning is in cents, from -1200 to +1200, such as -6");

                choice.tuningCents = (int) std::lround (*cents);
                return std::nullopt;
            }
            case ChoiceField::volume:
            {
                if (cleared)
                    return choice.volumeDecibels.reset(), std::nullopt;

                const auto decibels = readNumberIn (text, { "db" });

                if (! decibels || *decibels < -96 || *decibels > 24)
                    return juce::String ("a volume is in dB, from -96 to +24, such as -3");

                choice.volumeDecibels = *decibels;
                return std::nullopt;
            }
            case ChoiceField::pan:
            {
                if (cleared)
                    return choice.pan.reset(), std::nullopt;

                // "L20" and "R20" as mixers write them, or -20 and 20; "C" for the centre.
                auto t = text.trim().toUpperCase();
                const auto sign = t.startsWith ("L") ? -1 : 1;

                if (t == "C")
                    t = "0";
                else if (t.startsWith ("L") || t.startsWith ("R"))
                    t = t.substring (1);

                const auto pan = readNumberIn (t, {});

                if (! pan || *pan != std::floor (*pan) || std::abs (*pan) > 100)
                    return juce::String ("a pan runs from L100 (or -100) through C to R100 (or 100)");

                choice.pan = sign * (int) *pan;
                return std::nullopt;
            }
            case ChoiceField::start:
            {
                if (cleared)
                    return choice.start.reset(), std::nullopt;

                const auto frames = readPosition (text, context);

                if (! frames.has_value())
                    return juce::String ("a start is in seconds (or frames) inside the sample");

                choice.start = *frames;
                return std::nullopt;
            }
            case ChoiceField::loopStart:
            case ChoiceField::loopEnd:
            {
                const auto isStart = field == ChoiceField::loopStart;

                // "off" plays it without a loop; emptied, both ends go back to the mapping's.
                if (text.trim().equalsIgnoreCase ("off") || text.trim().equalsIgnoreCase ("none"))
                {
                    choice.loopOn = false;
                    choice.loopStart.reset();
                    choice.loopEnd.reset();
                    return std::nullopt;
                }

                if (cleared)
                    return choice.loopOn.reset(), choice.loopStart.reset(), choice.loopEnd.reset(), std::nullopt;

                const auto frames = readPosition (text, context);

                if (! frames.has_value())
                    return juce::String ("a loop's ends are in seconds (or frames) inside the sample, or off");

                // The other end as the line plays it now, or the whole sample where it has no loop.
                const auto planned =
                    entry.loop.value_or (SampleLoop { 0, juce::jmax ((juce::int64) 0, context.numFrames - 1) });
                const auto loopStart = isStart ? *frames : choice.loopStart.value_or (planned.start);
                const auto loopEnd = isStart ? choice.loopEnd.value_or (planned.end) : *frames;

                if (loopStart >= loopEnd)
                    return juce::String ("a loop's start comes before its end");

                choice.loopOn = true;
                choice.loopStart = loopStart;
                choice.loopEnd = loopEnd;
                return std::nullopt;
            }
        }

        return juce::String ("not a field");
    }

    juce::String describeFrames (juce::int64 frames, double sampleRate)
    {
        if (sampleRate <= 0)
            return juce::String (frames) + " frames";

        return juce::String ((double) frames / sampleRate, 3) + " s";
    }

    juce::String describeField (const MapLine& line, ChoiceField field, const FieldContext& context)
    {
        const auto& entry = line.entry;

        switch (field)
        {
            case ChoiceField::root:
                return getNoteName (entry.rootNote, context.middleC);
            case ChoiceField::keys:
                return entry.loNote == entry.hiNote ? getNoteName (entry.loNote, context.middleC)
                                                    : getNoteName (entry.loNote, context.middleC) + " to "
                                                          + getNoteName (entry.hiNote, context.middleC);
            case ChoiceField::velocities:
                return juce::String (entry.loVel) + " to " + juce::String (entry.hiVel);
            case ChoiceField::tuning:
                return (entry.tuningCents > 0 ? "+" : "") + juce::String (entry.tuningCents) + " cents";
            case ChoiceField::volume:
            {
                const auto decibels = entry.volumeDecibels.value_or (0.0);
                return (decibels > 0 ? "+" : "") + juce::String (decibels, 1) + " dB";
            }
            case ChoiceField::pan:
                return entry.pan == 0 ? juce::String ("C")
                                      : (entry.pan < 0 ? "L" : "R") + juce::String (std::abs (entry.pan));
            case ChoiceField::start:
                return describeFrames (entry.start.value_or (0), context.sampleRate);
            case ChoiceField::loopStart:
            case ChoiceField::loopEnd:
                if (! entry.loop.has_value())
                    return "off";

                return describeFrames (field == ChoiceField::loopStart ? entry.loop->start : entry.loop->end,
                                       context.sampleRate);
        }

        return {};
    }
} // namespace sorvane
