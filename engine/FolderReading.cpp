// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderReading.h"

#include <mutex>

namespace sorvane
{
    // Reads a folder's listed files on pool threads and lets other threads copy the results out
    // while it works. Jobs share one state: each step claims an index from an atomic counter,
    // reads that file through the cache without holding the lock, then stores the note under the
    // lock. Chunk reads are handed out first, then audio where listening. Raising the level
    // restarts the hearing counter and adds jobs. The object owns its jobs, so they must leave the
    // pool before it goes, and the cache and pool must outlive it.
    struct FolderReading::State
    {
        State (const juce::File& f, FolderContents c, SampleReadingCache& k, Listening l)
            : folder (f), contents (std::move (c)), cache (k), listening (l)
        {
            numFiles = contents.samplePaths.size();

            // Only the name after the last separator is kept, so "/kit/Snare.wav" gives
            // "Snare.wav". The order matches samplePaths, so one index serves both lists and the
            // flags.
            for (auto& path : contents.samplePaths)
                readings.push_back ({ path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false), {} });

            read.assign ((size_t) numFiles, false);
            heard.assign ((size_t) numFiles, false);
        }

        // Constant after construction, so these are read without the lock.
        const juce::File folder;
        const FolderContents contents;
        SampleReadingCache& cache;
        int numFiles = 0;

        // Each increment hands a file to one job. Values past numFiles are harmless, as they only
        // tell a job that the stage is used up.
        std::atomic<int> nextToRead { 0 }, nextToHear { 0 };
        std::atomic<bool> stopped { false };

        // Guards the fields below. The file names in readings are the exception: they never change
        // once built, so isCompanion reads them unlocked.
        mutable std::mutex lock;
        std::vector<SampleReading> readings;
        // Neighbouring flags of a vector<bool> can share a byte, so even writes to different
        // indices need the lock.
        std::vector<bool> read, heard;
        int numRead = 0, numHeard = 0;
        Listening listening = Listening::no;
        bool cancelled = false;
        juce::uint32 version = 1;

        juce::File getFile (int index) const
        {
            return juce::File::createFileWithoutCheckingPath (contents.samplePaths[index]);
        }

        // Companion files have nothing to read or hear.
        bool isCompanion (int index) const { return isMacCompanionFile (readings[(size_t) index].fileName); }

        // Stores a result from either stage. A file whose audio comes back first counts as read
        // too, and the flags keep a file from being counted twice.
        void gotReading (int index, FileNote note)
        {
            const std::lock_guard<std::mutex> sl (lock);
            // Judged before the note is moved from, and by the level asked for now, not the one
            // the job began with. With no listening asked for, Listening::yes is the measure.
            const auto wasHeard = isHeardAsAsked (note, listening == Listening::no ? Listening::yes : listening);
            auto& file = readings[(size_t) index].file;

            // A file heard before the read of its chunks came back keeps what was heard, and one
            // whose loop was looked for keeps that.
            if (listensEnough (getListened (note), getListened (file)))
                file = std::move (note);

            if (! read[(size_t) index])
            {
                read[(size_t) index] = true;
                ++numRead;
            }

            if (wasHeard && ! heard[(size_t) index])
            {
                heard[(size_t) index] = true;
                ++numHeard;
            }

            ++version;
        }

        Listening getListening() const
        {
            const std::lock_guard<std::mutex> sl (lock);
            return listening;
        }

        bool wasHeard (int index) const
        {
            const std::lock_guard<std::mutex> sl (lock);
            return heard[(size_t) index];
        }

        // One step of work: a file's chunks, or once every file has been handed out for that, a
        // file's audio where listening. False when there is nothing left to do.
        bool doOneStep()
        {
            if (stopped)
                return false;

            // An index past the end falls through to the hearing stage. Other jobs may still be
            // reading their last chunks at that point.
            if (const auto index = nextToRead++; index < numFiles)
            {
                gotReading (index, isCompanion (index) ? FileNote {} : cache.read (getFile (index), Listening::no));
                return true;
            }

            const auto level = getListening();

            if (level == Listening::no)
                return false;

            if (const auto index = nextToHear++; index < numFiles)
            {
                // Files already heard far enough are passed over but still use up a step, so the
                // job goes on to the next index.
                if (! isCompanion (index) && ! wasHeard (index))
                    gotReading (index, cache.read (getFile (index), level));

                return true;
            }

            return false;
        }
    };

    class FolderReading::Job final : public juce::ThreadPoolJob
    {
    public:
        explicit Job (std::shared_ptr<State> s) : ThreadPoolJob ("Sample reading"), state (std::move (s)) {}

        JobStatus runJob() override
        {
            // Stopping is noticed only between files, so a read under way is finished and stored
            // first.
            while (! shouldExit() && state->doOneStep())
            {
            }

            return jobHasFinished;
        }

    private:
        std::shared_ptr<State> state;
    };

    FolderReading::FolderReading (const juce::File& folder,
                                  FolderContents contents,
                                  juce::ThreadPool& p,
                                  SampleReadingCache& cache,
                                  Listening listening)
        : state (std::make_shared<State> (folder, std::move (contents), cache, listening)), pool (p)
    {
        // One job per thread but no more than there are files: 3 files on 8 threads give 3 jobs.
        // An empty listing still gets one, which ends at once.
        const auto numJobs = juce::jlimit (1, std::max (1, state->numFiles), pool.getNumThreads());

        for (int i = 0; i < numJobs; ++i)
        {
            jobs.push_back (std::make_unique<Job> (state));
            // False leaves ownership with the jobs list, so the pool never deletes a job.
            pool.addJob (jobs.back().get(), false);
        }
    }

    FolderReading::~FolderReading()
    {
        // Set before the jobs are removed, so that while one is waited for the others take no new
        // file.
        state->stopped = true;

        // The timeout of -1 waits as long as it takes, since a running job must not be destroyed.
        for (auto& job : jobs)
            pool.removeJob (job.get(), true, -1);
    }

    void FolderReading::listen (Listening level)
    {
        {
            const std::lock_guard<std::mutex> sl (state->lock);

            // The level only goes up, and a cancelled reading stays cancelled.
            if (listensEnough (state->listening, level) || state->cancelled)
                return;

            // What was heard for less than is asked now is heard again.
            state->listening = level;
            state->numHeard = 0;

            for (int i = 0; i < state->numFiles; ++i)
            {
                // A file not read yet holds an empty note, so its read flag is checked first. Of
                // 10 files with 1 companion and 4 heard far enough, numHeard restarts at 5.
                const auto done =
                    state->isCompanion (i)
                    || (state->read[(size_t) i] && isHeardAsAsked (state->readings[(size_t) i].file, level));
                state->heard[(size_t) i] = done;
                state->numHeard += done ? 1 : 0;
            }

            state->nextToHear = 0;
            ++state->version;
        }

        // The jobs that read the chunks may have ended; new ones hear what is left.
        const auto numJobs = juce::jlimit (1, std::max (1, state->numFiles), pool.getNumThreads());

        for (int i = 0; i < numJobs; ++i)
        {
            jobs.push_back (std::make_unique<Job> (state));
            pool.addJob (jobs.back().get(), false);
        }
    }

    void FolderReading::cancel()
    {
        // Set before taking the lock, so jobs stop claiming files even while this thread waits for
        // it. The version grows on the first call only.
        state->stopped = true;
        const std::lock_guard<std::mutex> sl (state->lock);

        if (! state->cancelled)
        {
            state->cancelled = true;
            ++state->version;
        }
    }

    FolderReading::Snapshot FolderReading::getSnapshot() const
    {
        Snapshot snapshot;
        snapshot.folder = state->folder;
        snapshot.contents = state->contents;

        // One lock covers all that changes, so the counts, flags and readings in a snapshot agree
        // with each other.
        const std::lock_guard<std::mutex> sl (state->lock);
        snapshot.readings = state->readings;
        snapshot.read = state->read;
        snapshot.numFiles = state->numFiles;
        snapshot.numRead = state->numRead;
        snapshot.numHeard = state->numHeard;
        snapshot.listening = state->listening != Listening::no;
        snapshot.level = state->listening;
        snapshot.cancelled = state->cancelled;
        // An empty listing is finished from the start. A cancelled one is not, unless all its
        // files were done already.
        snapshot.finished = state->numRead == state->numFiles
                            && (state->listening == Listening::no || state->numHeard == state->numFiles);
        snapshot.version = state->version;
        return snapshot;
    }

    std::vector<SampleReading> FolderReading::Snapshot::getReadSoFar() const
    {
        std::vector<SampleReading> soFar;

        for (size_t i = 0; i < readings.size(); ++i)
            if (read[i])
                soFar.push_back (readings[i]);

        return soFar;
    }

    std::pair<int, int> FolderReading::getProgress (const Snapshot& snapshot)
    {
        // A file heard has been read; where the audio is heard, a file is done once it is.
        return { snapshot.listening ? snapshot.numHeard : snapshot.numRead, snapshot.numFiles };
    }
} // namespace sorvane
