// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One folder open in Sorvane Map: what its listing found, its own options, its reading on the
// pool and the plan made last from what was read.
#include "EditHistory.h"
#include "MapChoices.h"
#include "MapModel.h"

#include "engine/FolderJob.h"
#include "engine/FolderReading.h"
#include "engine/ListingStamp.h"
#include "engine/MappedFolderJob.h"
#include "import/BackgroundImport.h"

#include <atomic>
#include <map>
#include <memory>

namespace sorvane
{
    /** A plan made on the planner's thread from one snapshot of a folder's reading: the window takes
        it once it is done, unless the folder was planned again meanwhile.
    */
    struct MapPlanning
    {
        FolderReading::Snapshot snapshot;
        MapOptions options;
        int generation = 0;
        bool hurried = false; ///< the window is told at once when it is done
        std::vector<Diagnostic> choicesNotices; ///< what the plan says of the folder's choices file
        FolderOutcome plan;
        MapModel model;
        std::atomic<bool> done { false };
    };

    /** An instrument of another format open in the window, in place of a folder of samples: its
        source, its reading (which a SoundFont's presets share, one entry each) and the preset it
        plans, written as sorvane-batch --import writes it.
    */
    struct MapImport
    {
        juce::File source;
        std::shared_ptr<BackgroundImport> reading, writing;
        bool read = false; ///< its outcome below is the reading's
        ImportOutcome outcome; ///< what it plans (or wrote last)
        juce::String name; ///< what the side list calls it
        ListingStamp stamp; ///< the files read for that outcome as they were read
    };

    struct MapFolder
    {
        /** What the side list says of it. */
        enum class State
        {
            reading,
            ready,
            problems,
            written,
            cancelled
        };

        juce::File folder;
        FolderContents contents;
        ListingStamp stamp; ///< its listed samples when their reading began
        MapOptions options;
        KeptChoices choices; ///< its choices file, as read or written last
        std::unique_ptr<FolderReading> reading;
        FolderReading::Snapshot snapshot;
        bool planned = false; ///< whether a plan was made from the snapshot's version
        std::shared_ptr<MapPlanning> planning; ///< the plan being made from a newer snapshot, if any
        int planGeneration = 0; ///< grows with each plan made here, so that an older one is not taken
        bool mappedFromAllChunks = false; ///< a plan from every file's chunks was shown since it was listed
        FolderOutcome plan; ///< what the map, the table and Create show and write
        MapModel model;
        bool written = false; ///< its preset was written here since the last change
        bool createWhenRead = false; ///< Create was asked for while it was still being read
        bool zoomed = false; ///< the view has been opened on its keys in use
        bool zoomedOnAll = false; ///< and on those of every file's chunks
        juce::File writtenPreset; ///< the preset written here last, for a library
        juce::StringArray writtenSamples; ///< the samples its lines name
        EditHistory history; ///< its edits and settles, to undo and redo
        std::map<juce::String, MapRectangle> lastPlaces; ///< each sample's rectangle when last shown, for one left out
        std::unique_ptr<MapImport> imported; ///< set for an instrument of another format, none for a folder

        /** What Create all knows it by: the folder or the source, or a SoundFont preset's file. */
        juce::File getIdentity() const
        {
            return imported != nullptr && imported->outcome.instrument.fontPreset.first >= 0
                       ? imported->outcome.presetFile
                       : folder;
        }

        /** The folder its lines name their samples below. */
        juce::File getSampleFolder() const
        {
            return imported != nullptr && imported->outcome.presetFile != juce::File()
                       ? imported->outcome.presetFile.getParentDirectory()
                       : folder;
        }

        State getState() const
        {
            if (snapshot.cancelled && ! snapshot.finished)
                return State::cancelled;

            if (! snapshot.finished)
                return State::reading;

            if (model.hasProblems)
                return State::problems;

            return written ? State::written : State::ready;
        }
    };

    /** The state as the side list names it. */
    inline juce::String describeState (MapFolder::State state)
    {
        switch (state)
        {
            case MapFolder::State::reading:
                return "reading";
            case MapFolder::State::ready:
                return "ready";
            case MapFolder::State::problems:
                return "problems";
            case MapFolder::State::written:
                return "written";
            case MapFolder::State::cancelled:
                return "cancelled";
        }

        return {};
    }
} // namespace sorvane
