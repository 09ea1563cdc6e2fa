// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One source's import run off the caller's thread, on a pool: planned, for a window to show what
// it would write, or written, as its Create asks, by importSourcePresets as sorvane-batch runs it.

#include "ImportJob.h"

#include "engine/ListingStamp.h"

#include <atomic>
#include <memory>

namespace sorvane
{
    class BackgroundImport
    {
    public:
        /** Begins importSourcePresets (source, no output folder, policy, chosen) on the pool, which
            must outlive the job (the job holds no reference to this object).
        */
        BackgroundImport (const juce::File& source,
                          WritingPolicy policy,
                          std::vector<PresetNumber> chosen,
                          juce::ThreadPool& pool);

        /** Lets a job that is running go on alone: a source is read whole or not at all. */
        ~BackgroundImport();

        /** What comes of a plan is no longer wanted: the snapshot says so, and holds nothing. A
            SoundFont's plan stops between its presets.
        */
        void cancel();

        struct Snapshot
        {
            bool finished = false, cancelled = false;
            std::vector<ImportOutcome> outcomes; ///< once finished, one for each preset
            ListingStamp stamp; ///< once finished, the files read as they were read (SourceStamp)
        };

        /** From any thread, at any time. */
        Snapshot getSnapshot() const;

        const juce::File& getSource() const noexcept { return source; }

    private:
        struct State
        {
            juce::CriticalSection lock;
            bool finished = false;
            std::atomic<bool> cancelled { false };
            std::vector<ImportOutcome> outcomes;
            ListingStamp stamp;
        };

        juce::File source;
        std::shared_ptr<State> state = std::make_shared<State>();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundImport)
    };
} // namespace sorvane
