// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a folder is mapped: where the roots come from, how the names count their octaves, and the
// choices a musician made for single samples.
#include "NoteNames.h"
#include "SampleChoice.h"

#include <juce_core/juce_core.h>

#include <map>

namespace sorvane
{
    /** Where each sample's root note comes from. */
    enum class MapMode
    {
        order, ///< consecutive keys in name order, as the window maps them
        names, ///< the note in the file name
        files, ///< the note in the file's own sampler chunk
        automatic, ///< the file's note, or else the name's
        pitch, ///< the note the audio sounds
        drums ///< each sample on the General MIDI percussion key its drum's words give
    };

    /** A musician's word on one sample's root, overriding the mode. */
    enum class RootChoice
    {
        heard, ///< the note its audio sounds, with the tuning that brings it in
        given ///< the note its name or file gives, taken without checking it against the audio
    };

    struct MapOptions
    {
        MapMode mode = MapMode::names;
        MiddleC middleC = MiddleC::c4;
        bool spread = true; ///< false puts every sample on its root key alone
        bool loops = true; ///< false leaves every file's loop out
        bool findLoops =
            false; ///< with loops, a sustained sample without a loop of its own gets one found in its audio
        bool mendLoops = false; ///< with loops, a file's loop whose seam clicks is moved to a clean seam or crossfaded
        bool checkPitch = true; ///< false trusts the names and chunks without listening to the audio
        bool findMiddleC = false; ///< the names read as the audio bears out, whatever middleC says
        bool tuneByAudio =
            true; ///< a sample whose file carries no tuning takes the cents its audio sounds, where checked
        bool layersByLoudness = false; ///< named layers' velocities placed by their measured loudness, not evenly
        bool choke = true; ///< in a kit, the closed and pedal hats silence the open one
        bool leaveOutProblems = false; ///< a sample that cannot be placed is left out, said why, and the rest mapped
        bool trimSilence = true; ///< a sample heard to start after some silence plays from just before its sound
        std::map<juce::String, RootChoice> rootChoices {}; ///< by file name
        std::map<juce::String, SampleChoice> sampleChoices {}; ///< by file name: what the musician set in the map
    };
} // namespace sorvane
