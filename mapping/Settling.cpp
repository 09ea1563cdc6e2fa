// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settling.h"

#include "DrumName.h"

#include <algorithm>

namespace sorvane
{
    namespace
    {
        using Kind = Diagnostic::Kind;

        bool isClashOnNote (Kind kind)
        {
            return kind == Kind::samePlace || kind == Kind::layerNamingClash || kind == Kind::takeNamingClash
                   || kind == Kind::sideNamingClash;
        }

        // Kinds of problem that leave a sample with no place, grouped as a musician counts them.
        enum class Unplaced
        {
            none,
            noPitch,
            noNote,
            unreadable
        };

        Unplaced getUnplaced (Kind kind)
        {
            switch (kind)
            {
                case Kind::noClearPitch:
                    return Unplaced::noPitch;
                case Kind::noNoteInName:
                case Kind::noNoteInFileOrName:
                case Kind::noFileNote:
                case Kind::nameNoteOutOfRange:
                case Kind::fileNoteOutOfRange:
                    return Unplaced::noNote;
                case Kind::cannotOpen:
                case Kind::notAudio:
                case Kind::audioCutOff:
                case Kind::chunkRunsPastEnd:
                case Kind::chunkTooShort:
                case Kind::countBeyondChunk:
                case Kind::tooManyChunks:
                case Kind::blockRunsPastEnd:
                case Kind::blockTooShort:
                    return Unplaced::unreadable;
                default:
                    return Unplaced::none;
            }
        }

        Settling onNote (Settling::Kind kind, const juce::StringArray& files)
        {
            Settling settling;
            settling.kind = kind;
            settling.files = files;
            return settling;
        }

        // The layers from the softest up: by the loudness heard where every sample was heard, in
        // name order otherwise (and for equal loudness).
        template <typename FindReading>
        Settling makeLayers (const juce::StringArray& files, FindReading findReading)
        {
            auto settling = onNote (Settling::Kind::velocityLayers, files);
            std::vector<std::pair<double, juce::String>> order;

            for (auto& file : files)
            {
                const auto* reading = findReading (file);
                const auto& loudness = reading != nullptr ? reading->file.loudness : std::nullopt;
                order.push_back ({ loudness.has_value() ? loudness->rmsDecibels : 0.0, file });
                settling.byLoudness = settling.byLoudness || loudness.has_value();

                if (! loudness.has_value())
                    order.back().first = -1e9; // a sample not heard gives no order at all
            }

            const auto allHeard = std::none_of (order.begin(), order.end(), [] (auto& o) { return o.first == -1e9; });
            settling.byLoudness = allHeard;

            if (allHeard)
                std::stable_sort (
                    order.begin(), order.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

            for (size_t i = 0; i < order.size(); ++i)
                settling.sampleChoices[order[i].second].layer = (int) i + 1;

            return settling;
        }

        void addLeavingOut (std::vector<Settling>& settlings,
                            const Diagnostic& problem,
                            const std::vector<Diagnostic>& diagnostics)
        {
            if (problem.fileName.isEmpty())
                return;

            Settling one;
            one.kind = Settling::Kind::leaveOut;
            one.files = { problem.fileName };
            one.sampleChoices[problem.fileName].leftOut = true;
            settlings.push_back (std::move (one));

            const auto unplaced = getUnplaced (problem.kind);

            if (unplaced == Unplaced::none)
                return;

            Settling all;
            all.kind = Settling::Kind::leaveOutAll;

            for (auto& d : diagnostics)
                if (d.severity == Diagnostic::Severity::problem && d.fileName.isNotEmpty()
                    && getUnplaced (d.kind) == unplaced && ! all.files.contains (d.fileName))
                    all.files.add (d.fileName);

            if (all.files.size() < 2)
                return;

            all.files.sort (false);

            for (auto& file : all.files)
                all.sampleChoices[file].leftOut = true;

            settlings.push_back (std::move (all));
        }
    } // namespace

    juce::StringArray findSamplesOnNote (const Diagnostic& problem,
                                         const std::vector<MapLine>& lines,
                                         const std::vector<Diagnostic>& diagnostics)
    {
        juce::StringArray files;

        if (! isClashOnNote (problem.kind))
            return files;

        const auto note = problem.place.note;

        for (auto& d : diagnostics)
            if (isClashOnNote (d.kind) && d.place.note == note)
                files.addArray ({ d.fileName, d.otherFile });

        for (auto& line : lines)
            if (line.place.note == note)
                files.add (line.entry.fileName);

        files.removeEmptyStrings();
        files.removeDuplicates (false);
        files.sort (false);
        return files;
    }

    SettlingFinder::SettlingFinder (const std::vector<MapLine>& l,
                                    const std::vector<Diagnostic>& d,
                                    const std::vector<SampleReading>& r,
                                    const MapOptions& o)
        : lines (l), diagnostics (d), readings (r), options (o)
    {
        for (auto& reading : readings)
            byName.emplace (reading.fileName, &reading);
    }

    const SampleReading* SettlingFinder::findReading (const juce::String& fileName) const
    {
        const auto found = byName.find (fileName);
        return found != byName.end() ? found->second : nullptr;
    }

    // Most of the samples name a drum of a kit.
    bool SettlingFinder::namesReadAsKit() const
    {
        if (! kitByNames.has_value())
        {
            int numSamples = 0, numDrums = 0;

            for (auto& reading : readings)
            {
                if (isMacCompanionFile (reading.fileName))
                    continue;

                ++numSamples;
                const auto drum = readDrumName (reading.fileName);

                if (drum.namesADrum())
                    ++numDrums;
            }

            kitByNames = numSamples > 0 && numDrums * 2 > numSamples;
        }

        return *kitByNames;
    }

    std::vector<Settling> SettlingFinder::find (const Diagnostic& problem) const
    {
        std::vector<Settling> settlings;
        const auto onNoteFiles = findSamplesOnNote (problem, lines, diagnostics);

        if (onNoteFiles.size() >= 2)
        {
            if (onNoteFiles.size() == 2)
            {
                auto pair = onNote (Settling::Kind::stereoPair, onNoteFiles);
                pair.sampleChoices[onNoteFiles[0]].side = StereoSide::left;
                pair.sampleChoices[onNoteFiles[1]].side = StereoSide::right;
                settlings.push_back (std::move (pair));
            }

            // Velocity layers and takes beside each other's names would clash again.
            auto layers = makeLayers (onNoteFiles, [this] (const juce::String& file) { return findReading (file); });
            auto takes = onNote (Settling::Kind::roundRobin, onNoteFiles);

            for (int i = 0; i < onNoteFiles.size(); ++i)
            {
                takes.sampleChoices[onNoteFiles[i]].take = i + 1;
                layers.sampleChoices[onNoteFiles[i]].take = 1;
                takes.sampleChoices[onNoteFiles[i]].layer = 1;
            }

            settlings.push_back (std::move (layers));
            settlings.push_back (std::move (takes));
        }

        // A sample without a note in its name or file that sounds one clearly.
        if (getUnplaced (problem.kind) == Unplaced::noNote)
        {
            if (const auto* reading = findReading (problem.fileName); reading != nullptr && reading->file.pitch)
            {
                Settling heard;
                heard.kind = Settling::Kind::rootHeard;
                heard.files = { problem.fileName };
                heard.note = reading->file.pitch->note;
                heard.sampleChoices[problem.fileName].root = heard.note;
                settlings.push_back (std::move (heard));
            }
        }

        if (problem.severity == Diagnostic::Severity::problem)
            addLeavingOut (settlings, problem, diagnostics);

        const auto soundsLikeKit =
            problem.kind == Kind::soundsLikeKit && problem.number == 0 && options.mode != MapMode::drums;
        const auto namedAsKit =
            problem.severity == Diagnostic::Severity::problem && problem.fileName.isNotEmpty()
            && options.mode != MapMode::drums
            && (readDrumName (problem.fileName).key.has_value() || readDrumName (problem.fileName).isTom)
            && namesReadAsKit();

        if (soundsLikeKit || namedAsKit)
        {
            Settling kit;
            kit.kind = Settling::Kind::drumKit;
            kit.mode = MapMode::drums;
            settlings.push_back (std::move (kit));
        }

        return settlings;
    }

    std::vector<Settling> findSettlings (const Diagnostic& problem,
                                         const SampleMap& map,
                                         const std::vector<SampleReading>& readings,
                                         const MapOptions& options)
    {
        return SettlingFinder (map.lines, map.diagnostics, readings, options).find (problem);
    }

    void mergeChoice (SampleChoice& into, const SampleChoice& from)
    {
        into.leftOut = into.leftOut || from.leftOut;

        const auto take = [] (auto& to, const auto& value)
        {
            if (value.has_value())
                to = value;
        };

        take (into.root, from.root);
        take (into.layer, from.layer);
        take (into.take, from.take);
        take (into.side, from.side);
        take (into.loNote, from.loNote);
        take (into.hiNote, from.hiNote);
        take (into.loVel, from.loVel);
        take (into.hiVel, from.hiVel);
        take (into.tuningCents, from.tuningCents);
        take (into.volumeDecibels, from.volumeDecibels);
        take (into.pan, from.pan);
        take (into.start, from.start);
        take (into.loopOn, from.loopOn);
        take (into.loopStart, from.loopStart);
        take (into.loopEnd, from.loopEnd);
    }

    MapOptions applySettling (MapOptions options, const Settling& settling)
    {
        for (auto& [file, choice] : settling.sampleChoices)
            mergeChoice (options.sampleChoices[file], choice);

        if (settling.mode.has_value())
            options.mode = *settling.mode;

        return options;
    }
} // namespace sorvane
