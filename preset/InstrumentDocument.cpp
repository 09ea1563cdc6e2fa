// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentDocument.h"

#include <cstdio>
#include <cstring>

namespace sorvane
{
    namespace
    {
        // Seconds and levels to the thousandth, without the zeros after the last digit that counts.
        // Written as juce::String (value, 3) writes it (a stream's fixed notation, which is glibc's
        // printf "%.3f"), but without a stream made for each number: a font's presets hold
        // thousands. A number too long for the framework's own buffer, which cuts it short, is left
        // to it, as is every number on Windows, whose C library need not round as its stream does.
        juce::String formatDecimal (double value)
        {
#if ! JUCE_WINDOWS
            char digits[32];

            if (auto length = std::snprintf (digits, sizeof (digits), "%.3f", value);
                length > 0 && (size_t) length < sizeof (digits))
            {
                if (std::memchr (digits, '.', (size_t) length) != nullptr)
                {
                    while (length > 0 && digits[length - 1] == '0')
                        --length;

                    if (length > 0 && digits[length - 1] == '.')
                        --length;
                }

                if (length == 2 && digits[0] == '-' && digits[1] == '0')
                    return "0";

                return juce::String (digits, (size_t) length);
            }
#endif

            auto text = juce::String (value, 3);

            if (text.containsChar ('.'))
                text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

            return text == "-0" ? juce::String ("0") : text;
        }

        int countEntries (const std::vector<InstrumentGroup>& groups)
        {
            int count = 0;

            for (auto& group : groups)
                count += (int) group.samples.size();

            return count;
        }
    } // namespace

    juce::StringArray makeVoiceAttributes (const VoiceSettings& settings)
    {
        juce::StringArray attributes;
        const auto addNumber = [&attributes] (const char* name, const std::optional<double>& value)
        {
            if (value.has_value())
                attributes.add (makeAttribute (name, formatDecimal (*value)));
        };
        const auto addText = [&attributes] (const char* name, const juce::String& value)
        {
            if (value.isNotEmpty())
                attributes.add (makeAttribute (name, value));
        };

        addNumber ("attack", settings.attack);
        addNumber ("decay", settings.decay);
        addNumber ("sustain", settings.sustain);
        addNumber ("release", settings.release);
        addNumber ("ampVelTrack", settings.ampVelTrack);
        addNumber ("pitchKeyTrack", settings.pitchKeyTrack);
        addText ("trigger", settings.trigger);
        addText ("tags", settings.tags);
        addText ("silencedByTags", settings.silencedByTags);
        addText ("silencingMode", settings.silencingMode);
        return attributes;
    }

    juce::String makeInstrumentSampleLine (const InstrumentSample& sample)
    {
        // The mapped line ends in "\" />", each attribute after it in a space of its own.
        auto line = makeSampleLine (sample.entry).dropLastCharacters (3);

        if (sample.end.has_value())
            line << makeAttribute ("end", juce::String (*sample.end));

        for (auto& attribute : makeVoiceAttributes (sample.settings))
            line << attribute;

        return line + " />";
    }

    PresetDocument buildInstrumentDocument (const std::vector<InstrumentGroup>& groups,
                                            const juce::String& templateText)
    {
        juce::String groupsText;

        for (auto& group : groups)
        {
            juce::StringArray attributes;

            if (group.volumeDecibels.has_value())
                attributes.add (makeAttribute ("volume", formatVolume (*group.volumeDecibels)));

            if (group.tuningCents != 0)
                attributes.add (makeAttribute ("groupTuning", formatTuning (group.tuningCents)));

            if (group.pan != 0)
                attributes.add (makeAttribute ("pan", juce::String (group.pan)));

            if (group.seqMode.isNotEmpty())
            {
                attributes.add (makeAttribute ("seqMode", group.seqMode));
                attributes.add (makeAttribute ("seqLength", juce::String (group.seqLength)));
            }

            attributes.addArray (makeVoiceAttributes (group.settings));
            juce::StringArray lines;

            for (auto& sample : group.samples)
                lines.add (makeInstrumentSampleLine (sample));

            groupsText << (groupsText.isEmpty() ? "" : "\n")
                       << makeElement ("group", attributes, lines.joinIntoString ("\n"));
        }

        // As buildPresetDocument: the groups before the template's first "</groups>", and a line
        // feed between them and it.
        const auto at = templateText.indexOf ("</groups>");
        const auto body =
            at < 0 ? templateText : templateText.substring (0, at) + groupsText + "\n" + templateText.substring (at);
        return { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     + makeElement ("DecentSampler", { "minVersion=\"1.0.0\"" }, body),
                 countEntries (groups) };
    }
} // namespace sorvane
