// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundImport.h"
#include "SourceStamp.h"

namespace sorvane
{
    BackgroundImport::BackgroundImport (const juce::File& sourceFile,
                                        WritingPolicy policy,
                                        std::vector<PresetNumber> chosen,
                                        juce::ThreadPool& pool)
        : source (sourceFile)
    {
        pool.addJob (
            [s = state, sourceFile, policy, chosen = std::move (chosen)]
            {
                // A reading cancelled before it began is not begun; a write once begun ends, so
                // that no preset is left half written.
                if (s->cancelled && policy.writing == Writing::planOnly)
                {
                    const juce::ScopedLock sl (s->lock);
                    s->finished = true;
                    return;
                }

                // The source is stamped before it is read, so that a change meanwhile is seen to.
                auto stamp = stampSource (sourceFile);
                auto outcomes = importSourcePresets (
                    sourceFile, {}, policy, chosen, policy.writing == Writing::planOnly ? &s->cancelled : nullptr);
                addReadFiles (stamp, sourceFile, outcomes);
                const juce::ScopedLock sl (s->lock);
                s->outcomes = std::move (outcomes);
                s->stamp = std::move (stamp);
                s->finished = true;
            });
    }

    BackgroundImport::~BackgroundImport() = default;

    void BackgroundImport::cancel() { state->cancelled = true; }

    BackgroundImport::Snapshot BackgroundImport::getSnapshot() const
    {
        Snapshot snapshot;
        snapshot.cancelled = state->cancelled;
        const juce::ScopedLock sl (state->lock);
        snapshot.finished = state->finished && ! snapshot.cancelled;

        if (snapshot.finished)
        {
            snapshot.outcomes = state->outcomes;
            snapshot.stamp = state->stamp;
        }

        return snapshot;
    }
} // namespace sorvane
