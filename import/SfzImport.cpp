// SPDX-License-Identifier: GPL-3.0-or-later
#include "SfzImport.h"
#include "ImportedFilter.h"

#include "mapping/NoteNames.h"
#include "preset/NumberText.h"

#include <cmath>
#include <set>

namespace sorvane
{
    namespace
    {
        // The opcodes carried over (and those read to place the others), by their names and aliases.
        const char* const carriedOpcodes[] = {
            "sample",         "default_path",    "note_offset",  "octave_offset", "key",           "lokey",
            "hikey",          "pitch_keycenter", "lovel",        "hivel",         "tune",          "transpose",
            "pitch_keytrack", "volume",          "amplitude",    "pan",           "offset",        "end",
            "loop_mode",      "loopmode",        "loop_start",   "loopstart",     "loop_end",      "loopend",
            "trigger",        "seq_length",      "seq_position", "lorand",        "hirand",        "group",
            "off_by",         "off_mode",        "ampeg_attack", "ampeg_decay",   "ampeg_sustain", "ampeg_release",
            "amp_veltrack",   "cutoff",          "resonance",    "fil_type",      "filtype"
        };

        bool isCarried (const juce::String& name)
        {
            for (auto* carried : carriedOpcodes)
                if (name == carried)
                    return true;

            return false;
        }

        bool isNumber (const juce::String& text)
        {
            return text.isNotEmpty() && text.containsOnly ("0123456789.-+eE") && text.containsAnyOf ("0123456789");
        }

        class RegionReader
        {
        public:
            RegionReader (const SfzOpcodes& regionOpcodes, std::map<juce::String, int>& leftOutCounts)
                : opcodes (regionOpcodes), leftOut (leftOutCounts)
            {
            }

            const juce::String* find (const char* name, const char* alias = nullptr) const
            {
                if (auto found = opcodes.find (name); found != opcodes.end())
                    return &found->second;

                if (alias != nullptr)
                    if (auto found = opcodes.find (alias); found != opcodes.end())
                        return &found->second;

                return nullptr;
            }

            // A value that does not read as the opcode takes it is not carried over.
            std::optional<double> number (const char* name, double lowest, double highest, const char* alias = nullptr)
            {
                const auto* value = find (name, alias);

                if (value == nullptr)
                    return {};

                const auto read = readNumberText (*value);
                const auto number = read.value_or (0.0);

                if (! isNumber (*value) || ! read.has_value() || number < lowest || number > highest)
                {
                    ++leftOut[juce::String (name) + "=" + *value];
                    return {};
                }

                return number;
            }

            // A key by number or by name (middle C as C4, the format's own), shifted as <control>
            // asks.
            std::optional<int> key (const char* name)
            {
                const auto* value = find (name);

                if (value == nullptr)
                    return {};

                std::optional<int> note;

                if (isNumber (*value) && value->containsOnly ("0123456789-"))
                {
                    if (const auto read = readNumberText (*value); read.has_value() && std::abs (*read) < 1.0e6)
                        note = (int) *read;
                }
                else
                    note = parseNoteName (value->trim(), MiddleC::c4);

                if (note.has_value())
                    note = *note - (int) number ("note_offset", -127, 127).value_or (0)
                           - 12 * (int) number ("octave_offset", -10, 10).value_or (0);

                if (! note.has_value() || *note < 0 || *note > 127)
                {
                    ++leftOut[juce::String (name) + "=" + *value];
                    return {};
                }

                return note;
            }

        private:
            const SfzOpcodes& opcodes;
            std::map<juce::String, int>& leftOut;
        };

        // The DS group a region goes in: how its samples take turns, and how loudness follows
        // velocity, which Decent Sampler takes from the group.
        struct GroupKey
        {
            juce::String seqMode;
            int seqLength = 0;
            std::optional<double> ampVelTrack;
            std::optional<GroupLowPass> lowPass;

            bool operator<(const GroupKey& other) const
            {
                return std::tie (seqMode, seqLength, ampVelTrack, lowPass)
                       < std::tie (other.seqMode, other.seqLength, other.ampVelTrack, other.lowPass);
            }
        };

        // A region's standing filter, where it is the default lpf_2p, as its group's low-pass
        // effect; another type, or a cutoff the effect cannot reach, is named.
        std::optional<GroupLowPass> readFilter (RegionReader& region, std::map<juce::String, int>& leftOut)
        {
            const auto* type = region.find ("fil_type", "filtype");
            const auto* cutoffText = region.find ("cutoff");
            const auto cutoff = region.number ("cutoff", 0, 1.0e6);

            // Without a cutoff the format plays no filter, whatever its type and resonance.
            if (! cutoff.has_value())
                return {};

            if (type != nullptr && type->trim() != "lpf_2p")
            {
                ++leftOut["fil_type=" + *type];
                ++leftOut["cutoff=" + *cutoffText];
                return {};
            }

            const auto resonance = region.number ("resonance", 0, 40);
            const auto carried = carrySfzFilter (*cutoff, resonance.value_or (0.0));

            if (! carried.has_value())
            {
                ++leftOut["cutoff=" + *cutoffText];
                return {};
            }

            if (carried->resonanceCapped)
                ++leftOut["resonance=" + *region.find ("resonance") + " (played at 14 dB)"];

            return carried->lowPass;
        }

        juce::String describeLeftOut (const std::map<juce::String, int>& counts)
        {
            juce::StringArray names;
            int total = 0;

            for (auto& [name, count] : counts)
            {
                names.add (count == 1 ? name : name + " (" + juce::String (count) + ")");
                total += count;
            }

            return juce::String (total) + (total == 1 ? " opcode" : " opcodes")
                   + " not carried over: " + names.joinIntoString (", ");
        }
    } // namespace

    ImportedInstrument convertSfz (const SfzFile& sfz,
                                   const SampleFinder& findSample,
                                   std::vector<std::vector<juce::File>>& groupFiles)
    {
        ImportedInstrument instrument;
        std::map<juce::String, int> leftOut;
        std::map<GroupKey, size_t> groupIndex;
        std::set<double> randomStarts;

        for (auto& opcodes : sfz.regions)
            if (auto found = opcodes.find ("lorand"); found != opcodes.end() && isNumber (found->second))
                if (const auto read = readNumberText (found->second))
                    randomStarts.insert (*read);

        for (auto& problem : sfz.problems)
            instrument.notices.add (problem);

        if (sfz.tooLarge.isNotEmpty())
            instrument.problems.add (sfz.tooLarge);

        for (auto& opcodes : sfz.regions)
        {
            RegionReader region (opcodes, leftOut);

            for (auto& [name, value] : opcodes)
                if (! isCarried (name))
                    ++leftOut[name];

            const auto* sampleName = region.find ("sample");

            if (sampleName == nullptr)
            {
                ++leftOut["<region> without a sample"];
                continue;
            }

            // Samples the player makes itself, such as *sine, have no file.
            if (sampleName->startsWithChar ('*'))
            {
                ++leftOut["sample=" + *sampleName];
                continue;
            }

            const auto* defaultPath = region.find ("default_path");
            const auto path = (defaultPath != nullptr ? *defaultPath : juce::String()) + *sampleName;
            const auto found = findSample (path);

            if (found.error.isNotEmpty())
            {
                instrument.problems.add ("sample " + path + ": " + found.error);
                continue;
            }

            if (! isSampleFileName (found.file.getFileName()))
            {
                instrument.problems.add ("sample " + path + ": not a WAV, AIFF or FLAC file");
                continue;
            }

            // A region no key plays is played by what Decent Sampler has no like of (a controller).
            if (const auto* hiKey = region.find ("hikey"); hiKey != nullptr && *hiKey == "-1")
            {
                ++leftOut["hikey=-1"];
                continue;
            }

            InstrumentSample sample;
            auto& entry = sample.entry;
            const auto key = region.key ("key");
            entry.loNote = region.key ("lokey").value_or (key.value_or (0));
            entry.hiNote = region.key ("hikey").value_or (key.value_or (127));
            entry.rootNote = region.key ("pitch_keycenter").value_or (key.value_or (60));
            entry.loVel = (int) region.number ("lovel", 0, 127).value_or (1);
            entry.hiVel = (int) region.number ("hivel", 0, 127).value_or (127);
            entry.tuningCents = (int) std::lround (region.number ("tune", -9600, 9600).value_or (0)
                                                   + 100 * region.number ("transpose", -127, 127).value_or (0));

            const auto volume = region.number ("volume", -144, 48);
            const auto amplitude = region.number ("amplitude", 0, 100);

            if (volume.has_value() || amplitude.has_value())
                entry.volumeDecibels =
                    volume.value_or (0)
                    + (amplitude.has_value()
                           ? (*amplitude > 0 ? juce::jmax (-144.0, 20 * std::log10 (*amplitude / 100.0)) : -144.0)
                           : 0.0);

            entry.pan = (int) std::lround (region.number ("pan", -100, 100).value_or (0));

            if (const auto offset = region.number ("offset", 0, 1e12))
                entry.start = (juce::int64) *offset;

            if (const auto end = region.number ("end", 0, 1e12))
                sample.end = (juce::int64) *end;

            const auto* loopMode = region.find ("loop_mode", "loopmode");
            const auto loopStart = region.number ("loop_start", 0, 1e12, "loopstart");
            const auto loopEnd = region.number ("loop_end", 0, 1e12, "loopend");

            if (loopMode != nullptr && (*loopMode == "no_loop" || *loopMode == "one_shot"))
            {
                entry.loopOff = true;

                // Decent Sampler stops a sample when its key is let go.
                if (*loopMode == "one_shot")
                    ++leftOut["loop_mode=one_shot"];
            }
            else if (loopMode != nullptr && *loopMode != "loop_continuous" && *loopMode != "loop_sustain")
            {
                ++leftOut["loop_mode=" + *loopMode];
            }
            else if (loopStart.has_value() && loopEnd.has_value() && *loopEnd > *loopStart)
            {
                entry.loop = SampleLoop { (juce::int64) *loopStart, (juce::int64) *loopEnd };
            }

            if (const auto* trigger = region.find ("trigger"); trigger != nullptr && *trigger != "attack")
            {
                if (*trigger == "release" || *trigger == "first" || *trigger == "legato")
                    sample.settings.trigger = *trigger;
                else
                    ++leftOut["trigger=" + *trigger];
            }

            GroupKey groupKey;
            groupKey.ampVelTrack = region.number ("amp_veltrack", -100, 100);

            if (groupKey.ampVelTrack.has_value())
            {
                if (*groupKey.ampVelTrack < 0)
                    ++leftOut["amp_veltrack=" + *region.find ("amp_veltrack")];

                groupKey.ampVelTrack = juce::jmax (0.0, *groupKey.ampVelTrack) / 100.0;
            }

            groupKey.lowPass = readFilter (region, leftOut);
            const auto seqLength = (int) region.number ("seq_length", 1, 100).value_or (1);

            if (seqLength > 1)
            {
                groupKey.seqMode = "round_robin";
                groupKey.seqLength = seqLength;
                entry.seqPosition = (int) region.number ("seq_position", 1, 100).value_or (1);
            }
            else if (const auto loRand = region.number ("lorand", 0, 1); loRand.has_value() && randomStarts.size() > 1)
            {
                // Each of the file's random ranges a place, chosen among at random.
                groupKey.seqMode = "true_random";
                groupKey.seqLength = (int) randomStarts.size();
                entry.seqPosition = (int) std::distance (randomStarts.begin(), randomStarts.find (*loRand)) + 1;
            }

            if (const auto group = region.number ("group", -1e9, 1e9); group.has_value() && *group != 0)
                sample.settings.tags = "group" + juce::String ((juce::int64) *group);

            if (const auto offBy = region.number ("off_by", -1e9, 1e9); offBy.has_value() && *offBy != 0)
            {
                sample.settings.silencedByTags = "group" + juce::String ((juce::int64) *offBy);

                if (const auto* offMode = region.find ("off_mode"); offMode != nullptr && *offMode == "normal")
                    sample.settings.silencingMode = "normal";
            }

            sample.settings.attack = region.number ("ampeg_attack", 0, 100);
            sample.settings.decay = region.number ("ampeg_decay", 0, 100);

            if (const auto sustain = region.number ("ampeg_sustain", 0, 100))
                sample.settings.sustain = *sustain / 100.0;

            sample.settings.release = region.number ("ampeg_release", 0, 100);

            if (const auto keyTrack = region.number ("pitch_keytrack", -1200, 1200))
            {
                if (*keyTrack < 0 || *keyTrack > 100)
                    ++leftOut["pitch_keytrack=" + *region.find ("pitch_keytrack")];
                else if (*keyTrack != 100)
                    sample.settings.pitchKeyTrack = *keyTrack / 100.0;
            }

            auto [at, isNew] = groupIndex.insert ({ groupKey, instrument.groups.size() });

            if (isNew)
            {
                InstrumentGroup group;
                group.seqMode = groupKey.seqMode;
                group.seqLength = groupKey.seqLength;
                group.settings.ampVelTrack = groupKey.ampVelTrack;
                group.lowPass = groupKey.lowPass;
                instrument.groups.push_back (group);
                groupFiles.emplace_back();
            }

            instrument.groups[at->second].samples.push_back (sample);
            groupFiles[at->second].push_back (found.file);
        }

        for (auto& [header, count] : sfz.headersLeftOut)
            leftOut[header] += juce::jmax (1, count);

        if (! leftOut.empty())
            instrument.notices.add (describeLeftOut (leftOut));

        if (instrument.groups.empty() && instrument.problems.isEmpty())
            instrument.problems.add ("no region plays a sample");

        return instrument;
    }

    ImportedInstrument importSfz (const juce::File& sfzFile)
    {
        const auto folder = sfzFile.getParentDirectory();
        const auto limit = folder.getParentDirectory();
        juce::int64 bytesRead = 0;
        constexpr juce::int64 maxBytes = 64 * 1024 * 1024;

        const auto readText = [&bytesRead] (const juce::File& file, juce::String& error) -> std::optional<juce::String>
        {
            juce::MemoryBlock bytes;

            if ((bytesRead += file.getSize()) > maxBytes)
                return (error = "more than 64 MB of text", std::nullopt);

            if (const auto readError = readSourceFile (file, bytes); readError.isNotEmpty())
                return (error = readError, std::nullopt);

            return decodeSfzText (bytes.getData(), bytes.getSize());
        };

        juce::String error;
        const auto text = readText (sfzFile, error);

        if (! text.has_value())
        {
            ImportedInstrument failed;
            failed.problems.add (sfzFile.getFullPathName() + ": " + error);
            return failed;
        }

        // Includes are found from the folder of the file that is opened, as the format has it.
        SourcePathFinder finder;
        juce::Array<juce::File> includes;
        const auto sfz = readSfzText (*text,
                                      [&] (const juce::String& path, juce::String& includeError)
                                      {
                                          const auto found = finder.find (folder, path, limit);

                                          if (found.error.isNotEmpty())
                                              return (includeError = found.error, std::optional<juce::String>());

                                          includes.addIfNotAlreadyThere (found.file);
                                          return readText (found.file, includeError);
                                      });

        std::vector<std::vector<juce::File>> groupFiles;
        auto instrument = convertSfz (
            sfz, [&] (const juce::String& path) { return finder.find (folder, path, limit); }, groupFiles);
        placePreset (instrument, folder, sfzFile.getFileNameWithoutExtension(), groupFiles);
        instrument.includes = std::move (includes);
        return instrument;
    }
} // namespace sorvane
