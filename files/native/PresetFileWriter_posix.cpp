// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX (Linux): replaces a file in plain system calls: the temporary file is made with O_EXCL,
// written, synced and renamed over the target, and then the folder is synced too. The framework's
// TemporaryFile and FileOutputStream (juce_TemporaryFile.cpp, juce_posix_SharedCode.h) sync the
// file but not the folder after the rename, append to a file that has taken the temporary name,
// and add calls around each step that on a small folder cost as much as the rest of the work. On
// a framework upgrade, check whether File::moveInternal has started to sync the folder after its
// rename.
#include "files/PresetFileWriter.h"
#include "files/SystemError.h"

#include "PresetFileWriterShared.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane
{
    // Plain system calls, each one needed, since on a small folder the calls that the framework's
    // file classes add around them cost as much as the rest of the work. Returns 0 or the system's
    // error; a write that makes no progress has run out of room.
    static int writeAll (int fd, const void* bytes, size_t numBytes)
    {
        const auto* data = static_cast<const char*> (bytes);
        auto remaining = numBytes;

        while (remaining > 0)
        {
            const auto written = ::write (fd, data, remaining);

            if (written > 0)
            {
                data += written;
                remaining -= (size_t) written;
            }
            else if (written == 0)
            {
                return ENOSPC;
            }
            else if (errno != EINTR)
            {
                return errno;
            }
        }

        return 0;
    }

    namespace
    {
        /** A stream onto a file descriptor that gathers small writes and hands large ones straight
        on; its first failure is kept, and every write after it refused.
    */
        class DescriptorOutputStream final : public juce::OutputStream
        {
        public:
            explicit DescriptorOutputStream (int descriptor) noexcept : fd (descriptor) {}

            int getError() const noexcept { return error; }

            void flush() override
            {
                if (error == 0 && used > 0)
                    error = writeAll (fd, buffer.getData(), used);

                used = 0;
            }

            bool setPosition (juce::int64) override { return false; }
            juce::int64 getPosition() override { return position; }

            bool write (const void* data, size_t numBytes) override
            {
                if (used + numBytes > bufferSize)
                    flush();

                if (error != 0)
                    return false;

                if (numBytes >= bufferSize)
                {
                    error = writeAll (fd, data, numBytes);
                }
                else
                {
                    if (buffer == nullptr)
                        buffer.malloc (bufferSize);

                    std::memcpy (buffer + used, data, numBytes);
                    used += numBytes;
                }

                position += (juce::int64) numBytes;
                return error == 0;
            }

        private:
            static constexpr size_t bufferSize = 1 << 16;
            const int fd;
            int error = 0;
            size_t used = 0;
            juce::int64 position = 0;
            juce::HeapBlock<char> buffer;
        };

        using DescriptorWriter = std::function<juce::Result (int fd)>;
    } // namespace

    // Writes the content, syncs it and closes the file, whatever happened; the first failure is the
    // one returned.
    static juce::Result writeSyncAndClose (int fd, const DescriptorWriter& writeTo)
    {
        auto result = writeTo (fd);

        if (result.wasOk() && ::fsync (fd) != 0)
            result = failWithErrorCode (errno);

        if (::close (fd) != 0 && result.wasOk())
            result = failWithErrorCode (errno);

        return result;
    }

    // The new name is only in the folder's copy in memory after the rename: until the folder itself
    // is written out, a power cut can bring the old preset back, or leave no preset at all where
    // there was none before. Syncing the folder, as databases do after a rename, makes it last.
    static juce::Result syncFolder (const juce::File& folder)
    {
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
            return failWithErrorCode (errno);

        // A file system that cannot sync a folder at all says so with EINVAL; the rename is then as
        // lasting as that file system makes it, and refusing would leave its users without presets.
        const auto synced = ::fsync (fd) == 0 || errno == EINVAL;
        const auto syncError = errno;
        ::close (fd);

        return synced ? juce::Result::ok() : failWithErrorCode (syncError);
    }

    // What a message calls the file being replaced.
    static juce::String describeKind (const juce::File& target)
    {
        if (target.getFileName().endsWithChar ('~'))
            return "backup";

        return target.hasFileExtension ("dspreset") ? "preset"
                                                    : (target.hasFileExtension ("dslibrary") ? "library" : "file");
    }

    static juce::Result replaceFileUsing (const juce::File& target, const DescriptorWriter& writeTo)
    {
        if (target.isDirectory())
            return failWithErrorCode (EISDIR);

        const auto targetPath = target.getFullPathName();

        // O_EXCL never writes into a file that has taken the name; another name is tried instead.
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto tempPath =
                target.getSiblingFile (temporaryStemFor (target) + target.getFileExtension()).getFullPathName();
            const auto fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

            if (fd < 0 && errno == EEXIST)
                continue;

            if (fd < 0)
                return failWithErrorCode (errno);

            // rename() replaces the target atomically, and refuses if it has become a directory.
            auto result = writeSyncAndClose (fd, writeTo);

            if (result.wasOk() && ::rename (tempPath.toRawUTF8(), targetPath.toRawUTF8()) != 0)
                result = failWithErrorCode (errno);

            if (result.failed())
            {
                auto message = result.getErrorMessage();

                // A temporary file that cannot be removed is named, so that nobody wonders where it
                // came from; its name is never used again, as every attempt draws a new one.
                if (::unlink (tempPath.toRawUTF8()) != 0 && errno != ENOENT)
                    message << "; the temporary file " << juce::File (tempPath).getFileName()
                            << " could not be removed (" << describeErrno (errno) << ") and is left in the folder";

                return juce::Result::fail (message);
            }

            // The new file is in place whatever the folder's sync says; the message says so.
            if (const auto synced = syncFolder (target.getParentDirectory()); synced.failed())
                return juce::Result::fail (synced.getErrorMessage() + " when syncing the folder: the new "
                                           + describeKind (target)
                                           + " is in place, but a power cut could still undo it");

            return juce::Result::ok();
        }

        return failWithErrorCode (EEXIST);
    }

    juce::Result replaceFileWithText (const juce::File& target, const juce::String& text)
    {
        const auto bytes = toCrLfUtf8 (text);
        return replaceFileUsing (target,
                                 [&bytes] (int fd)
                                 {
                                     const auto error = writeAll (fd, bytes.getData(), bytes.getSize());
                                     return error == 0 ? juce::Result::ok() : failWithErrorCode (error);
                                 });
    }

    juce::Result replaceFileWith (const juce::File& target, const ContentWriter& writeContent)
    {
        return replaceFileUsing (target,
                                 [&writeContent] (int fd)
                                 {
                                     DescriptorOutputStream out (fd);
                                     const auto written = writeContent (out);
                                     out.flush();

                                     // The stream's own failure is the cause of any the writer saw.
                                     if (out.getError() != 0)
                                         return failWithErrorCode (out.getError());

                                     return written;
                                 });
    }

    juce::Result replaceFileWithCopyOf (const juce::File& target, const juce::File& source)
    {
        const auto in = ::open (source.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (in < 0)
            return failWithErrorCode (errno);

        const auto result = replaceFileUsing (target,
                                              [in] (int fd)
                                              {
                                                  juce::HeapBlock<char> buffer (1 << 16);

                                                  for (;;)
                                                  {
                                                      const auto got = ::read (in, buffer, 1 << 16);

                                                      if (got == 0)
                                                          return juce::Result::ok();

                                                      if (got < 0 && errno == EINTR)
                                                          continue;

                                                      if (got < 0)
                                                          return failWithErrorCode (errno);

                                                      if (const auto error = writeAll (fd, buffer, (size_t) got))
                                                          return failWithErrorCode (error);
                                                  }
                                              });

        // Every byte has been read by now or the copy has failed: a descriptor only read from has
        // nothing left to lose when it is closed.
        ::close (in);
        return result;
    }

    FileLookUp lookUpFile (const juce::File& file)
    {
        struct stat info;

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0)
            return { true, {} };

        return { false, errno == ENOENT ? juce::String() : failWithErrorCode (errno).getErrorMessage() };
    }
} // namespace sorvane
