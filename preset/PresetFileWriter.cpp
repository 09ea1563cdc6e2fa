#include "PresetFileWriter.h"

#include "SystemError.h"

#include <cerrno>
#include <cstring>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

juce::MemoryBlock toCrLfUtf8 (const juce::String& text)
{
    // Room for the text and a carriage return on every sixteenth byte, so that a document of
    // short lines is written without the block growing.
    const auto numBytes = text.getCharPointer().sizeInBytes();
    juce::MemoryOutputStream out (numBytes + numBytes / 16 + 16);
    out.writeText (text, false, false, "\r\n");
    return out.getMemoryBlock();
}

// A hidden name beside the target's, as the framework names its temporary files
// (".<name>_temp<hex>", the target's extension following), shortened where needed so that it
// stays within the 255 bytes a file name may have even when the target's own name is nearly that
// long. Each call gives a new random part.
static juce::String temporaryStemFor (const juce::File& target)
{
    constexpr size_t maxNameBytes = 255;
    const auto extension = target.getFileExtension();
    const auto suffix = "_temp" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    auto stem = target.getFileNameWithoutExtension();

    // Room for the leading dot and for the " (2)" that a clash would add on Windows.
    while (stem.isNotEmpty() && 1 + stem.getNumBytesAsUTF8() + suffix.getNumBytesAsUTF8() + extension.getNumBytesAsUTF8() + 8 > maxNameBytes)
        stem = stem.dropLastCharacters (1);

    return "." + stem + suffix;
}

static juce::Result failWithErrorCode (int errorCode)
{
    return juce::Result::fail (describeErrno (errorCode));
}

#if JUCE_WINDOWS

// The framework's stream keeps the system's words as they come, with a line break and a full
// stop at the end; a message here is one line.
static juce::Result oneLine (const juce::Result& status)
{
    return juce::Result::fail (status.getErrorMessage().replaceCharacters ("\r\n", "  ").trim().trimCharactersAtEnd (".").trim());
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
        explicit CheckedOutputStream (juce::FileOutputStream& f) noexcept
            : file (f) {}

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
    if (MoveFileExW (source.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return juce::Result::ok();

    return juce::Result::fail (describeWindowsError (GetLastError()));
}

juce::Result replaceFileWith (const juce::File& target, const ContentWriter& writeContent)
{
    if (target.isDirectory())
        return failWithErrorCode (EISDIR);

    if (isMarkedReadOnly (target))
        return failWithErrorCode (EACCES);

    juce::TemporaryFile temp (target, target.getParentDirectory().getNonexistentChildFile (temporaryStemFor (target), target.getFileExtension(), false));
    auto result = writeWholeFile (temp.getFile(), writeContent);

    if (result.wasOk())
        result = moveOver (temp.getFile(), target);

    // A temporary file that cannot be removed is named, so that nobody wonders where it came
    // from; its name is never used again, as every attempt draws a new one.
    if (result.failed() && temp.getFile().exists() && ! temp.deleteTemporaryFile())
        return juce::Result::fail (result.getErrorMessage() + "; the temporary file " + temp.getFile().getFileName() + " could not be removed ("
                                   + describeWindowsError (GetLastError()) + ") and is left in the folder");

    return result;
}

juce::Result replaceFileWithText (const juce::File& target, const juce::String& text)
{
    const auto bytes = toCrLfUtf8 (text);
    return replaceFileWith (target, [&bytes] (juce::OutputStream& out)
                            {
                                // A failed write is the stream's to report.
                                if (bytes.getSize() > 0)
                                    out.write (bytes.getData(), bytes.getSize());

                                return juce::Result::ok(); });
}

#else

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
        explicit DescriptorOutputStream (int descriptor) noexcept
            : fd (descriptor) {}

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
    return target.hasFileExtension ("dspreset") ? "preset" : (target.hasFileExtension ("dslibrary") ? "library" : "file");
}

static juce::Result replaceFileUsing (const juce::File& target, const DescriptorWriter& writeTo)
{
    if (target.isDirectory())
        return failWithErrorCode (EISDIR);

    const auto targetPath = target.getFullPathName();

    // O_EXCL never writes into a file that has taken the name; another name is tried instead.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto tempPath = target.getSiblingFile (temporaryStemFor (target) + target.getFileExtension()).getFullPathName();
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
                message << "; the temporary file " << juce::File (tempPath).getFileName() << " could not be removed ("
                        << describeErrno (errno) << ") and is left in the folder";

            return juce::Result::fail (message);
        }

        // The new file is in place whatever the folder's sync says; the message says so.
        if (const auto synced = syncFolder (target.getParentDirectory()); synced.failed())
            return juce::Result::fail (synced.getErrorMessage() + " when syncing the folder: the new " + describeKind (target)
                                       + " is in place, but a power cut could still undo it");

        return juce::Result::ok();
    }

    return failWithErrorCode (EEXIST);
}

juce::Result replaceFileWithText (const juce::File& target, const juce::String& text)
{
    const auto bytes = toCrLfUtf8 (text);
    return replaceFileUsing (target, [&bytes] (int fd)
                             {
                                 const auto error = writeAll (fd, bytes.getData(), bytes.getSize());
                                 return error == 0 ? juce::Result::ok() : failWithErrorCode (error); });
}

juce::Result replaceFileWith (const juce::File& target, const ContentWriter& writeContent)
{
    return replaceFileUsing (target, [&writeContent] (int fd)
                             {
                                 DescriptorOutputStream out (fd);
                                 const auto written = writeContent (out);
                                 out.flush();

                                 // The stream's own failure is the cause of any the writer saw.
                                 if (out.getError() != 0)
                                     return failWithErrorCode (out.getError());

                                 return written; });
}

#endif
