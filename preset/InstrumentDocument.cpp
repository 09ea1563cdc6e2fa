// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentDocument.h"

namespace sorvane
{
    namespace
    {
        // Seconds and levels to the thousandth, without the zeros after the last digit that counts.
        juce::String formatDecimal (double value)
        {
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
