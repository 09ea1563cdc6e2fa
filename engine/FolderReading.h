// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading one folder's samples off the message thread, for a window that shows the map while it
// grows: every file's chunks first, then, where asked, its audio, on a pool of threads.
#include "SampleReadingCache.h"

#include "files/SampleListing.h"
#include "mapping/SampleMap.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace sorvane
{
    /** Reads a listed folder's samples on the pool: each file's chunks (names and chunks give a map
        at once), then, while listening is asked for, each file's audio, the pitches coming in as
        they are heard. What it reads goes into the cache, and what the cache holds is not read
        again. Nothing of it runs on the calling thread; getSnapshot may be called from any thread
        at any time.

        A file heard is opened again and heard through readSampleFile, its facts and audio from
        that one open as sorvane-batch reads it: every file's chunks come first so that the map is
        drawn before any audio is heard, and keeping every file open until it is heard would hold
        a descriptor per file (and, on Windows, keep others from renaming it meanwhile).
    */
    class FolderReading
    {
    public:
        FolderReading (const juce::File& folder,
                       FolderContents contents,
                       juce::ThreadPool& pool,
                       SampleReadingCache& cache,
                       Listening listening);

        /** Stops the jobs and waits for those running. */
        ~FolderReading();

        /** Hears every sample not heard yet as far as level asks (the pitch check or the pitch
            mode was turned on, the drums mode measures loudness, or loops are to be found);
            nothing where it listens as far already.
        */
        void listen (Listening level = Listening::yes);

        /** Stops reading: what was read so far stays, and the snapshot says it was cancelled. */
        void cancel();

        struct Snapshot
        {
            juce::File folder;
            FolderContents contents;
            /** One per listed file, in the listing's order: what was read of it so far (a file
                not read yet has an unopened FileNote, and read marks which are).
            */
            std::vector<SampleReading> readings;
            std::vector<bool> read;
            int numFiles = 0, numRead = 0, numHeard = 0;
            bool listening = false; ///< whether its audio is to be heard
            Listening level = Listening::no; ///< how far
            bool finished = false; ///< every file read, and heard where listening
            bool cancelled = false;
            juce::uint32 version = 0; ///< grows with every change, so that a window can tell when to re-plan

            /** The readings of the files read so far, in the listing's order: what a map can be
                drawn from before the folder is read to its end.
            */
            std::vector<SampleReading> getReadSoFar() const;
        };

        Snapshot getSnapshot() const;

        /** The files done of all: each done once read, and heard where listening. */
        static std::pair<int, int> getProgress (const Snapshot& snapshot);

    private:
        class Job;
        struct State;
        std::shared_ptr<State> state;
        juce::ThreadPool& pool;
        std::vector<std::unique_ptr<Job>> jobs;

        JUCE_DECLARE_NON_COPYABLE (FolderReading)
    };
} // namespace sorvane
