// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What becomes of a sample's loop in its line, from what listening made of it: the file's own,
// said to click where its seam is not clean and mended where the options ask; or, where it has
// none and the options ask, the loop found in its sustain, the two halves of a stereo pair
// alike. The mapping's own; nothing outside it includes this.
#include "Diagnostic.h"
#include "MapOptions.h"
#include "SampleReading.h"

#include <map>
#include <optional>
#include <vector>

namespace sorvane
{
    struct TakenLoop
    {
        std::optional<SampleLoop> loop;
        juce::int64 crossfade = 0; ///< frames, 0 for none
        ValueSource source = ValueSource::none; ///< file for the file's own (mended or not), audio for one found
    };

    /** The loop found for each half of a stereo pair whose halves both have one: the one whose
        seam steps less, for both. By file name.
    */
    std::map<juce::String, LoopSpan> findPairLoops (const std::vector<SampleReading>& readings, MiddleC middleC);

    /** The loop of the file's line as the options have it, with what is said of it added to
        notices: loops says whether the sample takes a loop at all (the options' word, or the
        musician's for it), and pairLoop is the loop its stereo pair shares, where it has one.
    */
    TakenLoop takeLoop (const FileNote& file,
                        const juce::String& fileName,
                        const MapOptions& options,
                        bool loops,
                        const LoopSpan* pairLoop,
                        std::vector<Diagnostic>& notices);
} // namespace sorvane
