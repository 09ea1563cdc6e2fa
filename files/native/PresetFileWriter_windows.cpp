// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: replaces a file through the framework's TemporaryFile, for the name, and an
// unbuffered FileOutputStream whose every write is checked, then renames it over the target with
// MoveFileExW, written through, since Windows has no folder to sync. On a framework upgrade,
// check that a flushed FileOutputStream still syncs the file (FlushFileBuffers, in
// juce_win32_Files.cpp), that it still appends to a file that has taken its name (hence the check
// of its position), and that its status still holds the system's words (see
// SystemError_windows.h).
#include "files/PresetFileWriter.h"
#include "files/SystemError.h"

#include "PresetFileWriterShared.h"
#include "SystemError_windows.h"

#include <cerrno>

#include <windows.h>

namespace sorvane
{
    // The framework's stream keeps the system's words as they come, with a line break and a full
    // stop at the end; a message here is one line.
    static juce::Result oneLine (const juce::Result& status)
    {
        return juce::Result::fail (toOneLine (status.getErrorMessage()));
    }

    // The stream's status holds the system's reason once a call has failed; a write that came up
    // short without one ran out of room.
    static juce::Result failureOf (const juce::FileOutputStream& out, int fallbackErrorCode)
    {
        return out.getStatus().failed() ? oneLine (out.getStatus()) : failWithErrorCode (fallbackErrorCode);
    }

    namespace
    {
        /** Hands every write on to the file and notes whether one came up short. */
        class CheckedOutputStream final : public juce::OutputStream
        {
        public:
            explicit CheckedOutputStream (juce::FileOutputStream& f) noexcept : file (f) {}

            bool anyWriteFailed() const noexcept { return failed; }

            void flush() override { file.flush(); }
            bool setPosition (juce::int64) override { return false; }
            juce::int64 getPosition() override { return file.getPosition(); }

            bool write (const void* data, size_t numBytes) override
            {
                if (! failed && ! file.write (data, numBytes))
                    failed = true;

                return ! failed;
            }

        private:
            juce::FileOutputStream& file;
            bool failed = false;
        };
    } // namespace

    static juce::Result writeWholeFile (const juce::File& file, const ContentWriter& writeContent)
    {
        // Unbuffered, so that a short write on a full volume shows up as a failed write() instead of
        // being lost in a buffer flush.
        juce::FileOutputStream out (file, 0);

        if (out.failedToOpen())
            return failureOf (out, EIO);

        // The name was free a moment ago; if something took it since, the stream would append to it.
        if (out.getPosition() != 0)
            return failWithErrorCode (EEXIST);

        CheckedOutputStream checked (out);
        const auto written = writeContent (checked);

        if (checked.anyWriteFailed())
            return failureOf (out, ENOSPC);

        if (written.failed())
            return written;

        const auto numBytes = out.getPosition();
        out.flush(); // also syncs the file to the disk

        if (out.getStatus().failed())
            return oneLine (out.getStatus());

        return file.getSize() == numBytes ? juce::Result::ok() : failWithErrorCode (ENOSPC);
    }

    // Windows will not replace a file marked read-only. The check makes that refusal the writer's
    // own, so that it holds wherever the system would let the rename through (such as for root
    // under Wine, where the mark is only a permission bit).
    static bool isMarkedReadOnly (const juce::File& file)
    {
        const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    }

    // The runtime's std::filesystem::rename calls MoveFileExW with MOVEFILE_REPLACE_EXISTING and
    // MOVEFILE_COPY_ALLOWED. Here the copy is left out, since the temporary file is always on the
    // target's volume and a copy would not replace the target in one step, and MOVEFILE_WRITE_THROUGH
    // is added so that the call returns only once the move is on the disk: Windows has no folder to
    // sync. A failure is told in the system's own words, such as the one for a preset that another
    // program holds open.
    static juce::Result moveOver (const juce::File& source, const juce::File& target)
    {
        if (MoveFileExW (source.getFullPathName().toWideCharPointer(),
                         target.getFullPathName().toWideCharPointer(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return juce::Result::ok();

        return juce::Result::fail (describeWindowsError (GetLastError()));
    }

    juce::Result replaceFileWith (const juce::File& target, const ContentWriter& writeContent)
    {
        if (target.isDirectory())
            return failWithErrorCode (EISDIR);

        if (isMarkedReadOnly (target))
            return failWithErrorCode (EACCES);

        juce::TemporaryFile temp (target,
                                  target.getParentDirectory().getNonexistentChildFile (
                                      temporaryStemFor (target), target.getFileExtension(), false));
        auto result = writeWholeFile (temp.getFile(), writeContent);

        if (result.wasOk())
            result = moveOver (temp.getFile(), target);

        // A temporary file that cannot be removed is named, so that nobody wonders where it came
        // from; its name is never used again, as every attempt draws a new one.
        if (result.failed() && temp.getFile().exists() && ! temp.deleteTemporaryFile())
            return juce::Result::fail (result.getErrorMessage() + "; the temporary file " + temp.getFile().getFileName()
                                       + " could not be removed (" + describeWindowsError (GetLastError())
                                       + ") and is left in the folder");

        return result;
    }

    juce::Result replaceFileWithText (const juce::File& target, const juce::String& text)
    {
        const auto bytes = toCrLfUtf8 (text);
        return replaceFileWith (target,
                                [&bytes] (juce::OutputStream& out)
                                {
                                    // A failed write is the stream's to report.
                                    if (bytes.getSize() > 0)
                                        out.write (bytes.getData(), bytes.getSize());

                                    return juce::Result::ok();
                                });
    }

    juce::Result replaceFileWithCopyOf (const juce::File& target, const juce::File& source)
    {
        juce::FileInputStream in (source);

        if (in.failedToOpen())
            return oneLine (in.getStatus());

        return replaceFileWith (target,
                                [&in] (juce::OutputStream& out)
                                {
                                    juce::HeapBlock<char> buffer (1 << 16);

                                    for (;;)
                                    {
                                        const auto got = in.read (buffer, 1 << 16);

                                        if (in.getStatus().failed())
                                            return oneLine (in.getStatus());

                                        if (got <= 0)
                                            return juce::Result::ok();

                                        // A failed write is the stream's to report.
                                        out.write (buffer, (size_t) got);
                                    }
                                });
    }

    // Windows has no sync of a whole volume that a program without rights over it may ask for, and a
    // rename written through is already the move on the disk: each file is written as one is.
    FilesWritten replaceFilesWith (const std::vector<FileToWrite>& files)
    {
        FilesWritten outcome;

        for (auto& file : files)
        {
            if (const auto written = replaceFileWith (file.target, file.writeContent); written.failed())
            {
                outcome.result = juce::Result::fail (file.target.getFullPathName() + ": " + written.getErrorMessage());
                break;
            }

            ++outcome.numInPlace;
        }

        return outcome;
    }

    juce::Result writeCopyOf (const juce::File& source, juce::OutputStream& out)
    {
        juce::FileInputStream in (source);

        if (in.failedToOpen())
            return oneLine (in.getStatus());

        juce::HeapBlock<char> buffer (1 << 16);

        for (;;)
        {
            const auto got = in.read (buffer, 1 << 16);

            if (in.getStatus().failed())
                return oneLine (in.getStatus());

            // A failed write is the stream's to report.
            if (got <= 0 || ! out.write (buffer, (size_t) got))
                return juce::Result::ok();
        }
    }

    FileLookUp lookUpFile (const juce::File& file)
    {
        if (GetFileAttributesW (file.getFullPathName().toWideCharPointer()) != INVALID_FILE_ATTRIBUTES)
            return { true, {} };

        const auto error = GetLastError();

        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return { false, {} };

        return { false, describeWindowsError (error) };
    }
} // namespace sorvane
