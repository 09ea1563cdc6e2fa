#include "PresetFileWriter.h"

#include <cerrno>
#include <system_error>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

juce::MemoryBlock toCrLfUtf8 (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    juce::MemoryOutputStream out (numBytes + numBytes / 16 + 16);

    auto* runStart = utf8;

    for (auto* p = utf8; p != utf8 + numBytes; ++p)
    {
        if (*p == '\n' && (p == utf8 || p[-1] != '\r'))
        {
            out.write (runStart, (size_t) (p - runStart));
            out.write ("\r\n", 2);
            runStart = p + 1;
        }
    }

    out.write (runStart, (size_t) (utf8 + numBytes - runStart));
    return out.getMemoryBlock();
}

// A hidden file beside the target, named as the framework names its temporary files
// (".<name>_temp<hex><extension>"), with the name shortened where needed so that it stays within
// the 255 bytes a file name may have even when the target's own name is nearly that long.
static juce::File makeTemporaryFileFor (const juce::File& target)
{
    constexpr size_t maxNameBytes = 255;
    const auto extension = target.getFileExtension();
    const auto suffix = "_temp" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    auto stem = target.getFileNameWithoutExtension();

    // Room for the leading dot and for the " (2)" that a clash would add.
    while (stem.isNotEmpty() && 1 + stem.getNumBytesAsUTF8() + suffix.getNumBytesAsUTF8() + extension.getNumBytesAsUTF8() + 8 > maxNameBytes)
        stem = stem.dropLastCharacters (1);

    return target.getParentDirectory().getNonexistentChildFile ("." + stem + suffix, extension, false);
}

static juce::Result failWithErrorCode (int errorCode)
{
    return juce::Result::fail (std::generic_category().message (errorCode));
}

// The stream's status holds the system's reason once a call has failed; a write that came up
// short without one ran out of room.
static juce::Result failureOf (const juce::FileOutputStream& out, int fallbackErrorCode)
{
    return out.getStatus().failed() ? out.getStatus() : failWithErrorCode (fallbackErrorCode);
}

static juce::Result writeWholeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Unbuffered, so that a short write on a full volume shows up as a failed write() instead of
    // being lost in a buffer flush.
    juce::FileOutputStream out (file, 0);

    if (out.failedToOpen())
        return failureOf (out, EIO);

    // The name was free a moment ago; if something took it since, the stream would append to it.
    if (out.getPosition() != 0)
        return failWithErrorCode (EEXIST);

    if (bytes.getSize() > 0 && ! out.write (bytes.getData(), bytes.getSize()))
        return failureOf (out, ENOSPC);

    out.flush(); // also syncs the file to the disk

    if (out.getStatus().failed())
        return out.getStatus();

    return file.getSize() == (juce::int64) bytes.getSize() ? juce::Result::ok() : failWithErrorCode (ENOSPC);
}

// Windows will not replace a file marked read-only. The check makes that refusal the writer's
// own, so that it holds wherever the system would let the rename through (such as for root
// under Wine, where the mark is only a permission bit).
static bool isMarkedReadOnly (const juce::File& file)
{
#if JUCE_WINDOWS
    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
    juce::ignoreUnused (file);
    return false;
#endif
}

#if JUCE_WINDOWS

// The runtime's std::filesystem::rename calls MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_COPY_ALLOWED. Here the copy is left out, since the temporary file is always on the
// target's volume and a copy would not replace the target in one step, and MOVEFILE_WRITE_THROUGH
// is added so that the call returns only once the move is on the disk: Windows has no folder to
// sync. The errors are reported as the runtime's rename reports them.
static juce::Result moveOver (const juce::File& source, const juce::File& target)
{
    if (MoveFileExW (source.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return juce::Result::ok();

    return failWithErrorCode (GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO);
}

#else

// rename() replaces the target atomically, and refuses if it has become a directory. The new name
// is then only in the folder's copy in memory: until the folder itself is written out, a power
// cut can bring the old preset back, or leave no preset at all where there was none before.
// Syncing the folder after the rename, as databases do, makes the replacement last.
static juce::Result moveOver (const juce::File& source, const juce::File& target)
{
    if (::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return failWithErrorCode (errno);

    const auto folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folder < 0)
        return failWithErrorCode (errno);

    // A file system that cannot sync a folder at all says so with EINVAL; the rename is then as
    // lasting as that file system makes it, and refusing would leave its users without presets.
    const auto synced = ::fsync (folder) == 0 || errno == EINVAL;
    const auto syncError = errno;
    ::close (folder);

    return synced ? juce::Result::ok() : failWithErrorCode (syncError);
}

#endif

juce::Result replaceFileWithText (const juce::File& target, const juce::String& text)
{
    if (target.isDirectory())
        return failWithErrorCode (EISDIR);

    if (isMarkedReadOnly (target))
        return failWithErrorCode (EACCES);

    const auto bytes = toCrLfUtf8 (text);

    // The temporary file's destructor removes whatever is left of it.
    const juce::TemporaryFile temp (target, makeTemporaryFileFor (target));

    if (const auto written = writeWholeFile (temp.getFile(), bytes); written.failed())
        return written;

    return moveOver (temp.getFile(), target);
}
