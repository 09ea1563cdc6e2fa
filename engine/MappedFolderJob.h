// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Making a folder's preset by the notes its samples were recorded at: each sample opened once for
// its chunks, and listened to in the same read where the options ask for its pitch.
#include "FolderJob.h"

#include "SampleFileReading.h"

#include "mapping/SampleMap.h"

#include <functional>

namespace sorvane
{
    /** What the mapped modes list: each sample is opened, so FLAC can be read as well as WAV and
        AIFF (the order mode, which opens none, lists WAV and AIFF alone, as the window does).
    */
    constexpr SampleFormats mappedSampleFormats = SampleFormats::withFlac;

    /** How far the options ask for the samples' audio to be heard: for the pitch mode, and for the
        pitch check of every mode but drums, which have no pitch; and with a loop looked for where
        loops are to be found. Otherwise for its loudness alone, which tells a note's (or a drum's)
        numbered samples apart as velocity layers or takes.
    */
    Listening getListening (const MapOptions& options);

    /** Reads for their loudness alone the samples whose loudness the map of these readings (their
        chunks alone) would take (SampleMap::loudnessWanted), in place: the map made then is the
        map that reading every sample for its loudness makes.
    */
    void measureWantedLoudness (const FolderContents& contents,
                                const MapOptions& options,
                                std::vector<SampleReading>& readings);

    /** Reads every listed sample once (listening as getListening says), telling sampleRead after each, maps them and finishes the folder.
    */
    FolderOutcome makeMappedPreset (const juce::File& folder,
                                    const FolderContents& contents,
                                    const MapOptions& options,
                                    const juce::String& templateText,
                                    WritingPolicy policy,
                                    const std::function<void()>& sampleRead = {});

    /** The plan of a folder from readings already made of its listed samples (one per path, in
        the listing's order, as readSamples gives them, or those read so far): the engine's rules
        applied to the mapping once, as planFolder has them. What a window shows, and what it
        writes with writePlan, byte for byte what makeMappedPreset would.
    */
    FolderOutcome planMappedFolder (const juce::File& folder,
                                    const FolderContents& contents,
                                    const std::vector<SampleReading>& readings,
                                    const MapOptions& options);

    /** Maps readings already made of the listed samples (one per path, in the listing's order, as
        readSamples gives them) and finishes the folder: what a window that has read and heard a
        folder writes, byte for byte what makeMappedPreset would.
    */
    FolderOutcome planMappedPreset (const juce::File& folder,
                                    const FolderContents& contents,
                                    const std::vector<SampleReading>& readings,
                                    const MapOptions& options,
                                    const juce::String& templateText,
                                    WritingPolicy policy);
} // namespace sorvane
