// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetCheck.h"

#include "samplefile/SampleAudio.h"
#include "samplefile/SampleFileFacts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <map>

namespace sorvane
{
    namespace
    {
        juce::String describe (const PresetZone& zone)
        {
            return "sample " + juce::String (zone.index + 1) + " (" + zone.path + ")";
        }

        // The file a path names where each of its folders and its name are matched with any case,
        // as Windows matches them; none where even so there is none.
        std::optional<juce::File> findIgnoringCase (const juce::File& folder, const juce::String& path)
        {
            // An absolute path is walked from the top of its volume ("/", or a drive's "C:\\").
            auto current = folder;
            auto relative = path;

            if (juce::File::isAbsolutePath (path))
            {
                const juce::File file (path);
                current = file;

                while (current.getParentDirectory() != current)
                    current = current.getParentDirectory();

                relative = file.getRelativePathFrom (current).replaceCharacter ('\\', '/');
            }

            juce::StringArray parts;
            parts.addTokens (relative, "/", "");
            parts.removeEmptyStrings();

            for (auto& part : parts)
            {
                if (part == ".")
                    continue;

                if (part == "..")
                {
                    current = current.getParentDirectory();
                    continue;
                }

                const auto exact = current.getChildFile (part);

                // Where the system matches any case itself, the folder's listing gives the name's own.
                if (exact.exists() && juce::File::areFileNamesCaseSensitive())
                {
                    current = exact;
                    continue;
                }

                std::optional<juce::File> match;

                for (const auto& entry :
                     juce::RangedDirectoryIterator (current, false, "*", juce::File::findFilesAndDirectories))
                {
                    if (entry.getFile().getFileName().equalsIgnoreCase (part))
                    {
                        match = entry.getFile();
                        break;
                    }
                }

                if (! match.has_value() && exact.exists())
                    match = exact;

                if (! match.has_value())
                    return {};

                current = *match;
            }

            return current;
        }

        std::optional<juce::int64> findNumFrames (const juce::File& file)
        {
            juce::FileInputStream stream (file);

            if (! stream.openedOk())
                return {};

            const auto facts = readSampleFileFacts (stream);
            const auto reader = openSampleAudio (facts, stream);
            return reader != nullptr && reader->lengthInSamples > 0
                       ? std::optional<juce::int64> (reader->lengthInSamples)
                       : std::nullopt;
        }

        // Whether the file is there by the very name the preset gives, as Linux would find it: on
        // Windows, which finds a name in any case, a name that differs in case is named as on Linux.
        bool isFoundAsNamed (const PresetZone& zone, const juce::File& folder)
        {
            if (! zone.file.existsAsFile())
                return false;

            if (juce::File::areFileNamesCaseSensitive())
                return true;

            const auto real = findIgnoringCase (folder, zone.path.replaceCharacter ('\\', '/'));
            return ! real.has_value() || real->getFullPathName() == zone.file.getFullPathName();
        }

        void checkPath (const PresetZone& zone, const juce::File& folder, juce::StringArray& findings)
        {
            const auto name = describe (zone);

            if (zone.outsideFolder)
                findings.add (name + ": the path leads out of the preset's folder");

            if (zone.backslashes)
                findings.add (name + ": the path separates its folders with \"\\\", which only Windows reads");

            if (isFoundAsNamed (zone, folder))
                return;

            if (const auto other = findIgnoringCase (folder, zone.path.replaceCharacter ('\\', '/'));
                other.has_value() && other->existsAsFile())
                findings.add (name + ": no such file; "
                              + other->getRelativePathFrom (folder).replace (juce::File::getSeparatorString(), "/")
                              + " differs only in case, which Windows finds and Linux does not");
            else
                findings.add (name + ": no such file");
        }

        void checkFrames (const PresetZone& zone, const juce::File& folder, juce::StringArray& findings)
        {
            if (! isFoundAsNamed (zone, folder))
                return;

            const auto name = describe (zone);
            const auto numFrames = findNumFrames (zone.file);

            if (! numFrames.has_value())
                return findings.add (name + ": not audio that can be played");

            const auto last = *numFrames - 1;
            const auto beyond = [&] (const char* attribute, const std::optional<juce::int64>& frame)
            {
                if (frame.has_value() && *frame > last)
                    findings.add (name + ": " + attribute + " " + juce::String (*frame)
                                  + " lies past the sample's last frame, " + juce::String (last));
            };

            beyond ("start", zone.start);
            beyond ("end", zone.end);
            beyond ("loopStart", zone.loopStart);
            beyond ("loopEnd", zone.loopEnd);

            if (zone.start.has_value() && zone.end.has_value() && *zone.start > *zone.end)
                findings.add (name + ": start " + juce::String (*zone.start) + " lies after end "
                              + juce::String (*zone.end));

            if (zone.loopStart.has_value() && zone.loopEnd.has_value() && *zone.loopStart >= *zone.loopEnd
                && zone.loopEnabled.value_or (true))
                findings.add (name + ": loopStart " + juce::String (*zone.loopStart) + " does not lie before loopEnd "
                              + juce::String (*zone.loopEnd));

            if (zone.loopCrossfade > 0 && zone.loopStart.has_value() && zone.loopCrossfade > *zone.loopStart)
                findings.add (name + ": loopCrossfade " + juce::String (zone.loopCrossfade)
                              + " is longer than the audio before the loop's start");
        }

        // Zones that sound together with nothing to tell them apart: the same group, trigger,
        // tags and pan, and no round robin between them.
        void checkOverlaps (const PresetReading& reading, juce::StringArray& findings)
        {
            std::map<int, std::vector<const PresetZone*>> byGroup;

            for (auto& zone : reading.zones)
                byGroup[zone.group].push_back (&zone);

            for (auto& [group, zones] : byGroup)
            {
                std::stable_sort (zones.begin(),
                                  zones.end(),
                                  [] (const PresetZone* a, const PresetZone* b) { return a->loNote < b->loNote; });

                for (size_t i = 0; i < zones.size(); ++i)
                {
                    const auto& a = *zones[i];

                    for (size_t j = i + 1; j < zones.size() && zones[j]->loNote <= a.hiNote; ++j)
                    {
                        const auto& b = *zones[j];
                        const auto takeTurns = (a.seqMode != SequenceMode::always || b.seqMode != SequenceMode::always)
                                               && a.getSeqPosition() != b.getSeqPosition();

                        if (b.loVel > a.hiVel || a.loVel > b.hiVel || a.releaseTrigger != b.releaseTrigger || takeTurns
                            || a.tags != b.tags || a.pan != b.pan)
                            continue;

                        const auto first = zones[i]->index < zones[j]->index ? &a : &b;
                        const auto second = first == &a ? &b : &a;
                        findings.add (describe (*first) + " and " + describe (*second) + " both play keys "
                                      + juce::String (juce::jmax (a.loNote, b.loNote)) + "-"
                                      + juce::String (juce::jmin (a.hiNote, b.hiNote)) + " at velocities "
                                      + juce::String (juce::jmax (a.loVel, b.loVel)) + "-"
                                      + juce::String (juce::jmin (a.hiVel, b.hiVel))
                                      + ", with no round robin, layer or release trigger between them");
                    }
                }
            }
        }

        void checkBinding (const PresetBinding& binding, const PresetReading& reading, juce::StringArray& findings)
        {
            const auto name = "the control '" + binding.control + "'";
            const auto numGroups = (int) reading.groups.size();

            if (binding.level == "instrument" && binding.type == "effect")
            {
                const auto position = binding.position.value_or (0);

                if (position < 0 || position >= reading.numInstrumentEffects)
                    findings.add (name + " is bound to effect " + juce::String (position)
                                  + " of the instrument, which has " + juce::String (reading.numInstrumentEffects)
                                  + (reading.numInstrumentEffects == 1 ? " effect" : " effects"));
            }
            else if (binding.level == "group")
            {
                const auto group = binding.type == "effect"
                                       ? binding.groupIndex.value_or (0)
                                       : binding.groupIndex.value_or (binding.position.value_or (0));

                if (group < 0 || group >= numGroups)
                    return findings.add (name + " is bound to group " + juce::String (group) + ", and the preset has "
                                         + juce::String (numGroups) + (numGroups == 1 ? " group" : " groups"));

                const auto numEffects = reading.groups[(size_t) group].numEffects;
                const auto position = binding.position.value_or (0);

                if (binding.type == "effect" && (position < 0 || position >= numEffects))
                    findings.add (name + " is bound to effect " + juce::String (position) + " of group "
                                  + juce::String (group) + ", which has " + juce::String (numEffects)
                                  + (numEffects == 1 ? " effect" : " effects"));
            }
        }
    } // namespace

    juce::StringArray checkPreset (const PresetReading& reading)
    {
        juce::StringArray findings;

        if (! reading.readable)
            return juce::StringArray (reading.error);

        findings.addArray (reading.findings);

        for (auto& zone : reading.zones)
        {
            checkPath (zone, reading.folder, findings);
            checkFrames (zone, reading.folder, findings);

            if (zone.seqPosition.has_value() && ! zone.seqModeGiven)
                findings.add (describe (zone) + ": seqPosition " + juce::String (*zone.seqPosition)
                              + " without a seqMode, so it plays every time");
        }

        checkOverlaps (reading, findings);

        for (auto& binding : reading.bindings)
            checkBinding (binding, reading, findings);

        return findings;
    }
} // namespace sorvane
