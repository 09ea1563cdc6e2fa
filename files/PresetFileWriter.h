// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace sorvane
{
    /** Converts text to the bytes of a text file: UTF-8 without a byte-order mark, every line feed
    that is not already preceded by a carriage return written as carriage return and line feed.
*/
    juce::MemoryBlock toCrLfUtf8 (const juce::String& text);

    /** Replaces target with the text written as toCrLfUtf8 gives it.

    The bytes go to a hidden temporary file beside the target, which is written, checked, synced
    and then renamed over the target in one step, so the target holds either its old content or
    the whole new one; the folder is then synced too (on Windows the rename is written through),
    so that the replacement survives a power cut. Fails, leaving the target untouched and no
    temporary file behind, when any step before the rename fails or when the target's name is
    taken by a directory; the failure carries the system's reason, such as "Permission denied" or
    "No space left on device". Should the temporary file itself then refuse to be removed, the
    failure says so and names it. When only the folder's sync fails, the target already holds the
    new content, but the failure is reported all the same, since it may not be on the disk.
*/
    juce::Result replaceFileWithText (const juce::File& target, const juce::String& text);

    /** Writes a file's content to the stream it is handed; a failure of its own (such as a source
    that could not be read) is returned, and then nothing replaces the target. Failures of the
    stream itself need not be checked: the writer notes them.
*/
    using ContentWriter = std::function<juce::Result (juce::OutputStream&)>;

    /** Replaces target, as replaceFileWithText does, with whatever writeContent writes. The stream
    buffers small writes, so a writer may write a few bytes at a time.
*/
    juce::Result replaceFileWith (const juce::File& target, const ContentWriter& writeContent);

    /** Replaces target, as replaceFileWithText does, with the bytes of source as they are when it
    is read (a backup of it): a source that cannot be opened or read fails the copy with the
    system's reason, and then target keeps what it had.
*/
    juce::Result replaceFileWithCopyOf (const juce::File& target, const juce::File& source);

    /** Writes the bytes of source, as they are when it is read, to out: the content of a copy. A
    source that cannot be opened or read fails with the system's reason, as replaceFileWithCopyOf
    does.
*/
    juce::Result writeCopyOf (const juce::File& source, juce::OutputStream& out);

    /** One file of many to write: where it goes and what it holds. */
    struct FileToWrite
    {
        juce::File target;
        ContentWriter writeContent;
    };

    /** What became of many files written together. */
    struct FilesWritten
    {
        juce::Result result =
            juce::Result::ok(); ///< the first failure: the file or folder it came from, and the system's words
        size_t numInPlace = 0; ///< how many of the files, from the first, hold their new bytes
    };

    /** Replaces each target, as replaceFileWith does, but many at a time: every file is written
    to its own temporary file first, then all of them are synced together, and only then renamed
    over their targets in the order given, and each folder synced once, so that a target holds its
    old content or the whole new one, and no target takes its new name before its bytes are on the
    disk. A failure stops the rest, leaves no temporary file behind (or names it) and says which
    file it came from; the files before it in the list may already be in place, which numInPlace
    says (all of them where only a folder's sync failed, as replaceFileWith says then). Folders
    must exist. On Linux many files are written by a few threads, so each
    writeContent may be called on any thread, several at once, and each file's bytes are started
    on their way to the disk as it is closed, then synced by one sync of each folder's file system
    (far quicker for many files than a sync each); on Windows each is written and flushed in turn
    as replaceFileWith does.
*/
    FilesWritten replaceFilesWith (const std::vector<FileToWrite>& files);

    /** Whether anything has a file's name, as the system's look-up says. */
    struct FileLookUp
    {
        bool exists = false;
        juce::String failureReason; ///< the system's words, where it could not say
    };

    /** Looks whether anything has file's name. A name that is not there is no failure; any other
    error of the system's look-up is, with its reason, as a failing disk cannot be taken to hold
    no file.
*/
    FileLookUp lookUpFile (const juce::File& file);
} // namespace sorvane
