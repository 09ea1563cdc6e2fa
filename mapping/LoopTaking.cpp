// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopTaking.h"

#include "SampleName.h"

#include <array>

namespace sorvane
{
    namespace
    {
        Diagnostic say (Diagnostic::Kind kind,
                        const juce::String& fileName,
                        Diagnostic::Severity severity,
                        juce::int64 number = 0,
                        juce::int64 otherNumber = 0)
        {
            auto diagnostic = aboutFile (kind, fileName, severity);
            diagnostic.number = number;
            diagnostic.otherNumber = otherNumber;
            return diagnostic;
        }

        // What a seam that is not clean does as it wraps: number 0 clicks (otherNumber: the step in
        // hundredths of a frame), 1 jumps in level (otherNumber: tenths of a decibel), 2 changes
        // colour (otherNumber: the distance of the spectra in hundredths).
        Diagnostic describeSeam (Diagnostic::Kind kind, const SeamMeasure& seam, const juce::String& fileName)
        {
            if (seam.clicks())
                return say (kind, fileName, Diagnostic::Severity::notice, 0, juce::roundToInt (seam.step * 100.0));

            if (std::abs (seam.levelDecibels) > SeamLimits::levelDecibels)
                return say (
                    kind, fileName, Diagnostic::Severity::notice, 1, juce::roundToInt (seam.levelDecibels * 10.0));

            return say (kind, fileName, Diagnostic::Severity::notice, 2, juce::roundToInt (seam.spectrum * 100.0));
        }

        TakenLoop takeFound (const LoopSpan& found, ValueSource source)
        {
            return { SampleLoop { found.start, found.end }, found.crossfade, source };
        }
    } // namespace

    std::map<juce::String, LoopSpan> findPairLoops (const std::vector<SampleReading>& readings, MiddleC middleC)
    {
        std::map<juce::String, std::array<const SampleReading*, 2>> pairs;

        for (auto& reading : readings)
        {
            const auto& search = reading.file.loops.search;

            if (isMacCompanionFile (reading.fileName) || ! search.has_value()
                || search->outcome != LoopSearch::Outcome::found)
                continue;

            const auto name = readSampleName (reading.fileName, middleC);

            if (name.side != StereoSide::none)
            {
                auto& half = pairs[name.pairName][name.side == StereoSide::left ? 0 : 1];
                // A side named twice has no one other half.
                half = half == nullptr ? &reading : nullptr;
            }
        }

        std::map<juce::String, LoopSpan> shared;

        for (auto& [pairName, halves] : pairs)
        {
            if (halves[0] == nullptr || halves[1] == nullptr)
                continue;

            const auto& left = *halves[0]->file.loops.search;
            const auto& right = *halves[1]->file.loops.search;
            const auto& better = right.seam.getClickScore() < left.seam.getClickScore() ? right : left;

            for (auto* half : halves)
                shared[half->fileName] = better.loop;
        }

        return shared;
    }

    TakenLoop takeLoop (const FileNote& file,
                        const juce::String& fileName,
                        const MapOptions& options,
                        bool loops,
                        const LoopSpan* pairLoop,
                        std::vector<Diagnostic>& notices)
    {
        if (! loops)
            return {};

        const auto& heard = file.loops;

        if (file.loop.has_value())
        {
            TakenLoop taken { file.loop, 0, ValueSource::file };

            if (! heard.seam.has_value() || heard.seam->isClean())
                return taken;

            // Mended, the words of the mend say that it clicked.
            if (! options.mendLoops || ! heard.mend.has_value())
            {
                notices.push_back (describeSeam (Diagnostic::Kind::loopClicks, *heard.seam, fileName));
                return taken;
            }

            const auto& mend = *heard.mend;
            taken.loop = SampleLoop { mend.loop.start, mend.loop.end };
            taken.crossfade = mend.loop.crossfade;
            notices.push_back (
                mend.moved ? say (
                    Diagnostic::Kind::loopMoved, fileName, Diagnostic::Severity::notice, mend.loop.start, mend.loop.end)
                           : say (Diagnostic::Kind::loopCrossfaded,
                                  fileName,
                                  Diagnostic::Severity::notice,
                                  mend.loop.crossfade));
            return taken;
        }

        if (! options.findLoops || ! heard.search.has_value())
            return {};

        const auto& search = *heard.search;

        if (search.outcome != LoopSearch::Outcome::found)
        {
            notices.push_back (say (
                Diagnostic::Kind::noLoopFound, fileName, Diagnostic::Severity::notice, (juce::int64) search.outcome));
            return {};
        }

        const auto& found = pairLoop != nullptr ? *pairLoop : search.loop;
        notices.push_back (
            say (Diagnostic::Kind::loopFound, fileName, Diagnostic::Severity::detail, found.start, found.end));

        if (found.crossfade > 0)
            notices.push_back (
                say (Diagnostic::Kind::loopCrossfaded, fileName, Diagnostic::Severity::detail, found.crossfade));

        return takeFound (found, ValueSource::audio);
    }
} // namespace sorvane
