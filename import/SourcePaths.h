// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The paths an instrument from another format names, found as the system has them: never above
// the folder it may read from, each folder and file by its real name and case.

#include <juce_core/juce_core.h>

#include <map>

namespace sorvane
{
    /** A named path found on disk, or why it is refused. */
    struct SourcePath
    {
        juce::File file; ///< the file by its real name and case
        juce::String error; ///< empty where it was found
    };

    /** Finds the paths one source names, as findSourcePath does, each folder's listing read once
        however many paths pass through it: an instrument of thousands of samples in a few folders
        would otherwise read a folder for every part of every path. The listings are kept for the
        finder's life, so it lives for one import.
    */
    class SourcePathFinder
    {
    public:
        /** Finds path (separated by '/' or '\\', relative to base) on disk, each part by its own
            name or else by the one name that differs only in case. Refuses an absolute path, one
            that climbs above limit, and one that is not there or not a file; and says the system's
            reason where a look-up fails, as a failing disk cannot be taken to hold no file.
        */
        SourcePath find (const juce::File& base, const juce::String& path, const juce::File& limit);

    private:
        /** The child named name, or the only one whose name differs from it in case alone; none,
            or why the disk could not say, where there is no such child.
        */
        SourcePath findChild (const juce::File& folder, const juce::String& name);

        struct Listing
        {
            std::map<juce::String, juce::File> children; ///< by their names in upper case; none where two share one
            juce::String readError; ///< the system's reason where the folder could not be read to its end
        };

        std::map<juce::String, Listing> listings; ///< by the folders' full paths
    };

    /** A path found as SourcePathFinder::find finds it, by a finder of its own. */
    SourcePath findSourcePath (const juce::File& base, const juce::String& path, const juce::File& limit);

    /** Reads file whole into bytes; the system's reason ("cannot be read: ...") where it could not. */
    juce::String readSourceFile (const juce::File& file, juce::MemoryBlock& bytes);

    /** folder's child of that name, taken as a name alone: the framework's getChildFile takes a
        name that starts with "~" for the home folder.
    */
    juce::File getNamedChild (const juce::File& folder, const juce::String& name);

    /** Whether a file name ends as a sample Decent Sampler plays: WAV, AIFF or FLAC. */
    bool isSampleFileName (const juce::String& name);

    /** The nearest folder that holds start and every one of files. */
    juce::File findCommonFolder (const juce::File& start, const juce::Array<juce::File>& files);

    /** file's path below folder, with '/' between its parts. */
    juce::String getPathBelow (const juce::File& file, const juce::File& folder);
} // namespace sorvane
