// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the mapping has to say about a sample or a folder, as facts: the words are given only
// where a front end shows them, by describeDiagnostic.
#include "NoteNames.h"
#include "SamplePlace.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{
    /** Where a value of a preset line came from. */
    enum class ValueSource
    {
        none, ///< it has no such value
        order, ///< the sample's place in name order, as the window maps
        name, ///< the file name
        file, ///< the file's own chunks
        audio, ///< what the audio sounds
        choice ///< what the musician chose
    };

    /** One thing the mapping has to say: about a sample (fileName) or, with no file name, about the
        folder; with the values its words need. Which of the values a kind uses is said beside it.
    */
    struct Diagnostic
    {
        enum class Severity
        {
            problem, ///< the folder gets no preset
            notice, ///< the preset is written all the same, without what it says
            skipped, ///< the file is left out, and rightly so
            detail ///< how one line was made, worth a word where a plan is listed, not on every run
        };

        enum class Kind
        {
            // The file itself.
            cannotOpen, ///< reason: the system's
            chunkRunsPastEnd, ///< token: the chunk's id
            chunkTooShort, ///< token: the chunk's id
            countBeyondChunk, ///< token: the chunk's id
            tooManyChunks, ///< number: the most chunks read
            blockRunsPastEnd, ///< token: the FLAC metadata block's type
            blockTooShort, ///< token: the FLAC metadata block's type
            notAudio,
            noFileNote,
            fileNoteOutOfRange, ///< number: the note
            disagreeingRoots, ///< number: the smpl chunk's note; otherNumber: the inst chunk's
            audioCutOff, ///< number: the bytes of audio there; otherNumber: the bytes the file declares
            // Its loop.
            loopNotAfterStart, ///< number: the start frame; otherNumber: the end frame
            loopPastAudio, ///< number: the end frame; otherNumber: the audio's frames
            loopMarkerMissing, ///< number: the marker's id
            wavLoopLeftOut, ///< number: the smpl chunk's loop type
            aiffLoopLeftOut, ///< number: the INST chunk's sustain play mode
            loopClicks, ///< number: 0 a click (otherNumber: its step in hundredths of a frame), 1 a jump in level (otherNumber: tenths of a decibel), 2 a change of colour (otherNumber: hundredths)
            loopMoved, ///< number: the mended loop's start frame; otherNumber: its end frame
            loopCrossfaded, ///< number: the crossfade's frames
            // Its name.
            nameNoteOutOfRange, ///< token
            twoNotesInName, ///< token, otherToken
            twoLayersInName, ///< token, otherToken
            twoTakesInName, ///< token, otherToken
            bothSidesInName, ///< token, otherToken
            noNoteInName,
            noNoteInFileOrName,
            // Its audio.
            noClearPitch,
            refutedRoot, ///< place.note: the root; source: whence; otherNumber: the note it sounds
            rootOctaveAboveHeard, ///< place.note: the root, from its chunk; otherNumber: the note it sounds
            rootOctavesFromHeard, ///< place.note: the root, from its chunk; number: the octaves it lies above what is heard (below: negative); otherNumber: the note it sounds
            tunedByAudio, ///< number: the tuning in cents its audio gives it
            loopFound, ///< number: the loop's start frame; otherNumber: its end frame
            noLoopFound, ///< number: why (LoopSearch::Outcome: 1 silent, 2 it decays, 3 its sustain is too short)
            loudnessDecides, ///< place.note; number: 1 for velocity layers, 0 for takes; otherNumber: 1 where no names number them, plus 2 where the layers' velocities are placed by it, plus 4 where a drum is layered by its numbers as the rest of its kit is; causes: each sample (or stereo pair, otherFile its right half) in its name's order, number its loudness in tenths of a dB (a pair's halves' mean)
            silenceTrimmed, ///< number: the frame it plays from, where its sound starts; otherNumber: its frames a second
            // Its place among the others.
            tooManyLayers, ///< place.note; number: the layers
            layerNamingClash, ///< place; otherFile and otherPlace: the first sample on its note
            takeNamingClash, ///< place; otherFile and otherPlace: the first sample on its layer
            sideNamingClash, ///< place; otherFile and otherPlace: the first sample of its take
            samePlace, ///< place; otherFile and otherPlace: the sample that has it
            missingStereoHalf, ///< place
            refusedStereoHalf, ///< place; otherFile: the other half, refused; causes: why
            hatChoked, ///< place.note: the open hat's key; a detail
            // The folder.
            octaveShift, ///< number: how many roots; otherNumber: by how many semitones; fittingMiddleC
            pitchCheckRefusals, ///< number: how many roots the audio refutes
            drumNotKnown, ///< token: the drum's words; place.note: the free key it takes; number: 1 for a kind whose keys are taken
            noFreeKey,
            soundsLikeKit, ///< number: 1 where it was mapped as one; otherNumber: 1 where its names, not its sound, said so; token: the one file whose name has a note
            middleCFound, ///< fittingMiddleC: the convention the names were read in; number: the roots its audio bears out (0: no clear pitch)
            folderCutShort, ///< reason: the system's, why the folder could not be read to its end
            volumeTop, ///< the folder is the top of a drive, which has no name to give a preset
            // What the musician chose.
            leftOutByChoice, ///< the sample is left out, as chosen (a detail)
            leftOutForProblem, ///< the sample is left out for its problems, as asked; causes: the problems
            choiceOutOfRange, ///< token: keys, velocities, tuning, volume (number in tenths of a dB), pan, start or loop; number, otherNumber: the values (start: otherNumber the audio's frames)
            choiceWithoutLoop, ///< its loop is chosen on, but neither the file nor the choice gives one
            choiceForMissingSample, ///< fileName: the sample chosen for, no longer listed; its choice is dropped
            choicesFileRefused, ///< fileName: the choices file; token: unreadable, version or corrupt; number: the line; reason: the system's words, the version line, or why
            // Left out.
            macCompanionFile
        };

        Kind kind = Kind::notAudio;
        Severity severity = Severity::problem;
        juce::String fileName; ///< no folder part; empty for the folder's own

        juce::String token, otherToken; ///< as written in the name, or a chunk's id
        juce::int64 number = 0, otherNumber = 0;
        juce::String reason; ///< the system's words
        SamplePlace place, otherPlace;
        juce::String otherFile;
        ValueSource source = ValueSource::none;
        std::optional<MiddleC> fittingMiddleC; ///< the setting that would read the names as the audio sounds
        std::vector<Diagnostic> causes; ///< what refused another file this one depends on
    };

    /** The diagnostic, about the file named. */
    inline Diagnostic aboutFile (Diagnostic diagnostic, const juce::String& fileName)
    {
        diagnostic.fileName = fileName;
        return diagnostic;
    }

    /** A diagnostic of a kind that needs no values, about the file named. */
    inline Diagnostic aboutFile (Diagnostic::Kind kind,
                                 const juce::String& fileName,
                                 Diagnostic::Severity severity = Diagnostic::Severity::problem)
    {
        Diagnostic diagnostic;
        diagnostic.kind = kind;
        diagnostic.severity = severity;
        return aboutFile (std::move (diagnostic), fileName);
    }

    /** How a front end names the options that a diagnostic's words point to: sorvane-batch by its
        flags, a window by its controls.
    */
    struct OptionWords
    {
        juce::String middleCBefore, middleCAfter; ///< around a middle C setting ("C5")
        juce::String drumsMode; ///< the drums mode
        juce::String noPitchCheck; ///< the pitch check turned off
        juce::String noPitchTuning; ///< the audio's tuning turned off; empty where there is no such option
        juce::String mendLoops = {}; ///< the mending of loops that click; empty where there is no such option
        juce::String leaveOutProblems = {}; ///< samples with problems left out; empty where there is no such option
        juce::String noTrim = {}; ///< every sample played from its first frame; empty where there is no such option
        juce::String
            layersByLoudness = {}; ///< layers' velocities placed by their loudness; empty where there is no such option
        juce::String noChoke = {}; ///< a kit's open hat left ringing; empty where there is no such option
    };

    /** The words that a front end shows for a diagnostic (without its file name), with the notes
        named as middleC has them and the options as the front end names them.
    */
    juce::String describeDiagnostic (const Diagnostic& diagnostic, MiddleC middleC, const OptionWords& options);
} // namespace sorvane
