// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX (Linux): replaces a file in plain system calls: the temporary file is made with O_EXCL,
// written, synced and renamed over the target, and then the folder is synced too. The framework's
// TemporaryFile and FileOutputStream (juce_TemporaryFile.cpp, juce_posix_SharedCode.h) sync the
// file but not the folder after the rename, append to a file that has taken the temporary name,
// and add calls around each step that on a small folder cost as much as the rest of the work.
// Many files are written the same way by a few threads, each file's writing started at once with
// sync_file_range, then all of them synced by one syncfs (Linux's own calls; syncfs reports
// write-back failures since Linux 5.8) before any is renamed. On a framework upgrade, check
// whether File::moveInternal has started to sync the folder after its rename.
#include "files/PresetFileWriter.h"
#include "files/SystemError.h"

#include "PresetFileWriterShared.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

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

    namespace
    {
        /** A folder that files of a batch go into, opened before any of them is written, so that its
        file system's sync reports every failure to write back since (syncfs reports the errors seen
        after the descriptor was opened).
    */
        struct BatchFolder
        {
            juce::String path;
            int fd = -1;
        };

        /** A file of a batch: its temporary file, once made, and how writing it went. */
        struct PendingFile
        {
            juce::String tempPath, targetPath;
            juce::String failure; ///< the file's path and the reason, where it failed
        };

        // Writes a file's bytes to a new temporary file beside its target and closes it, unsynced.
        // Names are drawn under the lock, as the system's random generator is not to be shared.
        void writeTemporaryFile (const FileToWrite& file, PendingFile& pending, std::mutex& naming)
        {
            const auto& target = file.target;
            pending.targetPath = target.getFullPathName();
            const auto failed = [&pending] (const juce::String& reason)
            { pending.failure = pending.targetPath + ": " + reason; };

            if (target.isDirectory())
                return failed (describeErrno (EISDIR));

            int fd = -1;

            for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
            {
                juce::String tempPath;

                {
                    const std::lock_guard<std::mutex> lock (naming);
                    tempPath =
                        target.getSiblingFile (temporaryStemFor (target) + target.getFileExtension()).getFullPathName();
                }

                fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

                if (fd < 0 && errno != EEXIST)
                    return failed (describeErrno (errno));

                if (fd >= 0)
                    pending.tempPath = tempPath;
            }

            if (fd < 0)
                return failed (describeErrno (EEXIST));

            DescriptorOutputStream out (fd);
            auto written = file.writeContent (out);
            out.flush();

            if (out.getError() != 0)
                written = failWithErrorCode (out.getError());

            // The disk starts on the bytes while the other files are written, so that the one sync
            // after them has little left to wait for. It is only a start: the sync is what is
            // relied on, and reports what this would, so a failure here is left to it.
            if (written.wasOk())
                ::sync_file_range (fd, 0, 0, SYNC_FILE_RANGE_WRITE);

            if (::close (fd) != 0 && written.wasOk())
                written = failWithErrorCode (errno);

            if (written.failed())
                failed (written.getErrorMessage());
        }
    } // namespace

    FilesWritten replaceFilesWith (const std::vector<FileToWrite>& files)
    {
        std::vector<BatchFolder> folders;
        std::vector<PendingFile> pending (files.size());
        FilesWritten outcome;

        // Closes the folders and removes every temporary file not yet renamed; a failure names the
        // file it came from, and any temporary file that will not go.
        const auto finish = [&] (juce::String message)
        {
            if (message.isNotEmpty())
            {
                for (size_t i = outcome.numInPlace; i < pending.size(); ++i)
                    if (pending[i].tempPath.isNotEmpty() && ::unlink (pending[i].tempPath.toRawUTF8()) != 0
                        && errno != ENOENT)
                        message << "; the temporary file " << juce::File (pending[i].tempPath).getFileName()
                                << " could not be removed (" << describeErrno (errno) << ") and is left in the folder";

                outcome.result = juce::Result::fail (message);
            }

            for (auto& folder : folders)
                ::close (folder.fd);

            return outcome;
        };

        for (auto& file : files)
        {
            const auto folderPath = file.target.getParentDirectory().getFullPathName();

            if (std::none_of (
                    folders.begin(), folders.end(), [&] (const BatchFolder& f) { return f.path == folderPath; }))
            {
                const auto fd = ::open (folderPath.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

                if (fd < 0)
                    return finish (folderPath + ": " + describeErrno (errno));

                folders.push_back ({ folderPath, fd });
            }
        }

        // Many files are written by a few threads, as making each and turning its content into
        // bytes takes as long as the disk; a few files are written here, in their order.
        std::atomic<size_t> next { 0 };
        std::atomic<bool> anyFailed { false };
        std::mutex naming;

        const auto writeSome = [&]
        {
            for (auto i = next++; i < files.size() && ! anyFailed; i = next++)
            {
                writeTemporaryFile (files[i], pending[i], naming);

                if (pending[i].failure.isNotEmpty())
                    anyFailed = true;
            }
        };

        const auto numThreads = files.size() < 32 ? 1u : juce::jlimit (1u, 4u, std::thread::hardware_concurrency());
        std::vector<std::thread> threads;

        for (unsigned t = 1; t < numThreads; ++t)
            threads.emplace_back (writeSome);

        writeSome();

        for (auto& thread : threads)
            thread.join();

        for (auto& file : pending)
            if (file.failure.isNotEmpty())
                return finish (file.failure);

        // One sync of each file system waits for every file in one pass, where a sync of each file
        // would wait for the disk once a file. It reports any failure to write back since its
        // folder was opened, before any file was written (on Linux 5.8 and later).
        for (auto& folder : folders)
            if (::syncfs (folder.fd) != 0)
                return finish (folder.path + ": " + describeErrno (errno) + " when syncing the new files");

        for (auto& file : pending)
        {
            if (::rename (file.tempPath.toRawUTF8(), file.targetPath.toRawUTF8()) != 0)
            {
                const auto error = errno;

                // The files already in place are kept there for good, as far as the folders let them.
                for (auto& folder : folders)
                    ::fsync (folder.fd);

                return finish (file.targetPath + ": " + describeErrno (error));
            }

            ++outcome.numInPlace;
        }

        // As for one file: a file system that cannot sync a folder says so with EINVAL.
        for (auto& folder : folders)
            if (::fsync (folder.fd) != 0 && errno != EINVAL)
                return finish (
                    folder.path + ": " + describeErrno (errno)
                    + " when syncing the folder: the new files are in place, but a power cut could still undo it");

        return finish ({});
    }

    juce::Result writeCopyOf (const juce::File& source, juce::OutputStream& out)
    {
        const auto in = ::open (source.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (in < 0)
            return failWithErrorCode (errno);

        juce::HeapBlock<char> buffer (1 << 16);
        auto result = juce::Result::ok();

        for (;;)
        {
            const auto got = ::read (in, buffer, 1 << 16);

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                result = failWithErrorCode (errno);

            // A failed write is the stream's to report.
            if (got <= 0 || ! out.write (buffer, (size_t) got))
                break;
        }

        // A descriptor only read from has nothing left to lose when it is closed.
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
