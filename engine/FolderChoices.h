// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The choices a musician made for a folder, kept beside its preset in a small text file of
// Sorvane's own, "<folder name>.sorvane", so that Sorvane Map finds them again and sorvane-batch
// writes the same preset from them.
//
// The file is UTF-8, one thing a line: its first line is "Sorvane choices 1" (the format's name
// and version; 2 where it sets how layers are placed or whether a kit's hats choke, which a
// reader of version 1 does not know), then the folder's options, then a block for each sample
// chosen for, opened by its quoted file name:
//
//     Sorvane choices 1
//     mode names
//     middle-c C3
//     find-loops on
//     pitch-check off
//
//     sample "Cello \"open\" C2.wav"
//       layer 2
//       volume -3.5
//       loop-end 88199
//
// A file name is written between double quotes, with \" and \\ for those characters and \uXXXX
// for a control character, so that any name comes back as it was. Blank lines and lines that
// start with # say nothing.
#include "mapping/Diagnostic.h"
#include "mapping/MapOptions.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{
    /** What a folder's choices file holds: the options set for the folder (each unset one the
        front end's own), and the choices for its samples by file name.
    */
    struct FolderChoices
    {
        std::optional<MapMode> mode; ///< never the order mode, which maps nothing
        std::optional<MiddleC> middleC;
        std::optional<bool> findMiddleC, spread, loops, findLoops, mendLoops, checkPitch, tuneByAudio, trimSilence;
        std::optional<bool> layersByLoudness, choke; ///< "layers loudness|names" and "choke on|off", of version 2
        std::map<juce::String, RootChoice> rootChoices;
        std::map<juce::String, SampleChoice> sampleChoices;

        bool isEmpty() const;
    };

    /** Why a choices file there is not taken. */
    struct ChoicesRefusal
    {
        enum class Kind
        {
            unreadable, ///< reason: the system's words
            unknownVersion, ///< version: the first line as it is
            corrupt ///< line: the first line that cannot be read; reason: why
        };

        Kind kind = Kind::corrupt;
        int line = 0;
        juce::String version, reason;
    };

    /** A choices file read: its choices, or why it is refused; found false where there is none. */
    struct ChoicesReading
    {
        bool found = false;
        FolderChoices choices;
        std::optional<ChoicesRefusal> refusal;
    };

    /** The first line of the format this program writes and reads: version 1 for a file that
        sets none of the options version 2 added, so that the earlier program still reads what it
        could always read, and refuses by its version a file whose options it would not know.
    */
    constexpr const char* choicesMagic = "Sorvane choices";
    constexpr int choicesVersion = 2;

    /** "<folder name>.sorvane" in the folder, beside its preset. */
    juce::File getChoicesFile (const juce::File& folder);

    /** Reads the text of a choices file (its bytes, which need not be UTF-8). */
    ChoicesReading parseFolderChoices (const void* bytes, size_t numBytes);

    /** The text of a choices file: the folder's options set, then each sample's non-empty choice,
        in file name order.
    */
    juce::String formatFolderChoices (const FolderChoices& choices);

    /** Reads the folder's choices file, if there is one. */
    ChoicesReading readFolderChoices (const juce::File& folder);

    /** Writes the folder's choices file through the safe writer, or removes it where there are no
        choices. A file there that could not be read (refused) is never replaced unless replaceRefused
        says so, and then the result fails naming it.
    */
    juce::Result
        writeFolderChoices (const juce::File& folder, const FolderChoices& choices, bool replaceRefused = false);

    /** Which of the folder's options a front end was told outright (on its command line), which the
        choices file then leaves as they are.
    */
    struct GivenOptions
    {
        bool mode = false, middleC = false, spread = false, loops = false, findLoops = false, mendLoops = false,
             checkPitch = false, tuneByAudio = false, trimSilence = false, layersByLoudness = false, choke = false;
    };

    /** The options with the choices file's: its folder options where none was given, and its
        samples' choices over the options' own for the same samples.
    */
    MapOptions withFolderChoices (MapOptions options, FolderChoices choices, GivenOptions given = {});

    /** How a folder is mapped once its choices file is taken, and what is said of the file. */
    struct FolderMapping
    {
        MapOptions options;
        std::vector<Diagnostic> notices; ///< a refused choices file, named
    };

    /** The options a folder is mapped with from a command line's (whose mode may be the order
        mode) and the folder's choices file, unless useChoices is false. An order mode given
        outright maps nothing and reads no file; one that is only the default gives way to the
        file's mode, so that a folder shaped in Sorvane Map is written as it was shaped there. The
        file's other options apply where given says none was given, and its samples' choices
        always.
    */
    FolderMapping
        takeFolderChoices (const juce::File& folder, const MapOptions& options, GivenOptions given, bool useChoices);

    /** The folder's options and choices as a choices file keeps them, against the defaults given:
        each option that differs from them, the mode always.
    */
    FolderChoices getFolderChoices (const MapOptions& options, const MapOptions& defaults);

    /** A refused choices file as the diagnostic a front end shows beside the folder's (a notice
        about the file, by its name): it is left as it is and not used.
    */
    Diagnostic describeRefusal (const juce::File& folder, const ChoicesRefusal& refusal);
} // namespace sorvane
