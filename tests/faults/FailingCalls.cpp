// SPDX-License-Identifier: GPL-3.0-or-later
// A library that the tests put in front of the C library with LD_PRELOAD, to make a program's
// system calls on one folder fail as a failing disk would, without changing the program.
//
// It sees only the calls on the folder named by SORVANE_FAULTS_FOLDER: calls that take a path
// inside it, and calls on a descriptor or a directory stream opened there. Each kind of call is
// counted on its own, and SORVANE_FAULTS asks for faults as a comma-separated list of
// "<call>:<number>:<fault>", such as "readdir:3:EIO" (the third readdir fails with EIO) or
// "write:1:short" (the first write writes half of what it was given). A fault is an errno name
// or "short". With SORVANE_FAULTS_LOG set to a file, the counts of every kind of call, the calls
// in the order they were made and the faults that were injected are written there when the
// program ends, one per line: "count <call> <n>", "call <call> <number>" and
// "injected <call>:<number>:<fault>".
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    enum Call
    {
        openCall,
        readCall,
        writeCall,
        fsyncCall,
        closeCall,
        renameCall,
        unlinkCall,
        statCall,
        opendirCall,
        readdirCall,
        closedirCall,
        syncFileRangeCall,
        numCalls
    };

    // fdatasync and syncfs count as fsync and openat as open: each is the same promise asked another
    // way.
    const char* const callNames[numCalls] = { "open",   "read", "write",   "fsync",   "close",    "rename",
                                              "unlink", "stat", "opendir", "readdir", "closedir", "sync_file_range" };

    // One item of SORVANE_FAULTS, parsed. The text is the item as it was given, and goes back
    // unchanged into the log's "injected" line.
    struct Fault
    {
        Call call;
        // Counted from 1 within its kind, because countAndFind increments before it compares.
        long number;
        int error; // 0 for a short count
        std::string text;
    };

    // While active is false, isInsideFolder matches nothing, so no descriptor or stream becomes
    // tracked and the calls pass straight through. The log does not depend on active: with a path
    // set it is still written, with counts of zero.
    struct Settings
    {
        std::string folder; // with a trailing slash
        std::vector<Fault> faults;
        std::string logPath;
        bool active = false;
    };

    std::atomic<long> counts[numCalls];
    // Guards the two tracked lists and also injected and sequence. It is not recursive, so a
    // function that holds it must not call track, untrack, isTracked or countAndFind.
    std::mutex trackedMutex;
    // Holds descriptors from successful opens inside the folder and those beneath tracked
    // directory streams. A closed one leaves a slot of -1 behind, so the list does not shrink.
    std::vector<int> trackedDescriptors;
    std::vector<DIR*> trackedStreams;
    std::vector<std::string> injected, sequence;

    int errnoFromName (const std::string& name)
    {
        const std::pair<const char*, int> names[] = { { "EIO", EIO },       { "ENOSPC", ENOSPC }, { "EINTR", EINTR },
                                                      { "EACCES", EACCES }, { "EROFS", EROFS },   { "ENOENT", ENOENT },
                                                      { "EDQUOT", EDQUOT }, { "ENOMEM", ENOMEM } };

        for (auto& [text, value] : names)
            if (name == text)
                return value;

        // A name missing from the table still gives a fault, as EIO.
        return EIO;
    }

    Settings readSettings()
    {
        Settings settings;

        // The folder has to be an absolute path, since isInsideFolder compares it with the
        // program's paths as text. Anything else leaves the library inactive.
        if (auto* folder = std::getenv ("SORVANE_FAULTS_FOLDER"); folder != nullptr && *folder == '/')
        {
            settings.folder = folder;

            // The slash ends the last folder name, so that "/tmp/f/" matches "/tmp/f/a" but not
            // "/tmp/fx".
            if (settings.folder.back() != '/')
                settings.folder += '/';

            settings.active = true;
        }

        if (auto* log = std::getenv ("SORVANE_FAULTS_LOG"))
            settings.logPath = log;

        if (auto* list = std::getenv ("SORVANE_FAULTS"))
        {
            std::string rest (list);

            while (! rest.empty())
            {
                // Without a further comma this is npos, so substr takes all that is left and rest
                // becomes empty, which ends the loop.
                const auto comma = rest.find (',');
                const auto item = rest.substr (0, comma);
                rest = comma == std::string::npos ? std::string() : rest.substr (comma + 1);

                // In "readdir:3:EIO" the colons are at 7 and 9, so the name is the first 7
                // characters, the number is the 1 character from 8, and the fault is what follows
                // from 10.
                const auto first = item.find (':'), second = item.find (':', first + 1);

                // An item with fewer than two colons is skipped, and the items after it are still
                // read.
                if (first == std::string::npos || second == std::string::npos)
                    continue;

                const auto name = item.substr (0, first);

                // A name that is not in callNames adds no fault.
                for (int c = 0; c < numCalls; ++c)
                    if (name == callNames[c])
                        settings.faults.push_back (
                            { (Call) c,
                              std::atol (item.substr (first + 1, second - first - 1).c_str()),
                              item.substr (second + 1) == "short" ? 0 : errnoFromName (item.substr (second + 1)),
                              item });
            }
        }

        return settings;
    }

    // Never destroyed, so that the log written at exit can still read it.
    const Settings& settings()
    {
        // The environment is read once, at the first call that needs it, so later changes to it
        // have no effect. readSettings must not make a call that leads back here, because
        // re-entering the initialisation of a local static is undefined.
        static const auto* s = new Settings (readSettings());
        return *s;
    }

    template <typename Function>
    Function real (const char* name)
    {
        // RTLD_NEXT looks for the name in the libraries loaded after this one, which gives the C
        // library's function where a plain call would come back to the wrapper. Nothing checks
        // Function against the name, so each caller must spell the right signature.
        return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    }

    // Compares text and resolves neither links nor "..". A relative path does not match here;
    // openat and fstatat recognise one by its tracked directory descriptor instead.
    bool isInsideFolder (const char* path)
    {
        const auto& s = settings();

        if (! s.active || path == nullptr)
            return false;

        // The folder itself, with or without its trailing slash, or anything below it.
        const auto& folder = s.folder;
        const auto length = std::strlen (path);
        // With the folder "/tmp/f/", "/tmp/f/a" matches in its first 7 characters, and "/tmp/f"
        // matches by the second test, as its length of 6 is one less than 7.
        return std::strncmp (path, folder.c_str(), folder.size()) == 0
               || (length + 1 == folder.size() && std::strncmp (path, folder.c_str(), length) == 0);
    }

    bool isTracked (int fd)
    {
        const std::lock_guard lock (trackedMutex);

        for (auto tracked : trackedDescriptors)
            if (tracked == fd)
                return true;

        return false;
    }

    void track (int fd)
    {
        const std::lock_guard lock (trackedMutex);
        trackedDescriptors.push_back (fd);
    }

    // Overwrites each slot with this number, so that when the system hands the number out again
    // for a file elsewhere, its calls are not counted.
    void untrack (int fd)
    {
        const std::lock_guard lock (trackedMutex);

        for (auto& tracked : trackedDescriptors)
            if (tracked == fd)
                tracked = -1;
    }

    bool isTrackedStream (DIR* dir)
    {
        const std::lock_guard lock (trackedMutex);

        for (auto* tracked : trackedStreams)
            if (tracked == dir)
                return true;

        return false;
    }

    /** Counts one call of a kind and says which fault, if any, it is to get. */
    const Fault* countAndFind (Call call)
    {
        // The atomic increment gives each call its own number even across threads. The number is
        // taken before the lock, so two threads may enter their lines in sequence in the other
        // order.
        const auto number = ++counts[call];

        {
            // This lock ends with its block, before the one below is taken on the same mutex.
            const std::lock_guard lock (trackedMutex);
            sequence.push_back (std::string (callNames[call]) + " " + std::to_string (number));
        }

        // The first match wins, so a second item for the same call and number has no effect. The
        // pointer returned stays valid because the settings are never destroyed.
        for (auto& fault : settings().faults)
        {
            if (fault.call == call && fault.number == number)
            {
                const std::lock_guard lock (trackedMutex);
                injected.push_back (fault.text);
                return &fault;
            }
        }

        return nullptr;
    }

    // Written with the system's own write, at the very end, so that nothing of it is counted.
    struct LogAtExit
    {
        // Runs while sequence and injected still exist: logAtExit is declared after them, and
        // static objects are destroyed in the reverse order.
        ~LogAtExit()
        {
            const auto& s = settings();

            if (s.logPath.empty())
                return;

            std::string text;

            for (int c = 0; c < numCalls; ++c)
                text += "count " + std::string (callNames[c]) + " " + std::to_string (counts[c].load()) + "\n";

            for (auto& item : sequence)
                text += "call " + item + "\n";

            for (auto& item : injected)
                text += "injected " + item + "\n";

            // Looked up past the wrappers, so a log file inside the watched folder neither changes
            // the counts nor meets a fault.
            static auto* realOpen = real<int (*) (const char*, int, ...)> ("open");
            static auto* realWrite = real<ssize_t (*) (int, const void*, size_t)> ("write");
            static auto* realClose = real<int (*) (int)> ("close");
            const auto fd = realOpen (s.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

            if (fd >= 0)
            {
                [[maybe_unused]] const auto written = realWrite (fd, text.data(), text.size());
                realClose (fd);
            }
        }
    } logAtExit;

    int failWith (int error)
    {
        errno = error;
        return -1;
    }

    mode_t modeArgument (int flags, va_list arguments)
    {
        // The mode may be read only when the flags say that the caller passed one; reading an
        // absent argument is undefined. O_TMPFILE shares a bit with O_DIRECTORY, so all its bits
        // are compared, or opening a plain directory would seem to carry a mode.
        return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t) va_arg (arguments, int) : 0;
    }

    // dirfd is that of an openat() call, or nothing for open().
    int openPath (const char* name, const int* dirfd, const char* path, int flags, mode_t mode)
    {
        // A path relative to a tracked directory does not show the folder's name, so there the
        // descriptor decides.
        const bool inside = isInsideFolder (path) || (dirfd != nullptr && isTracked (*dirfd));

        // The fault comes before the real call, so a failed open creates and truncates nothing.
        // "short" has no meaning for an open and becomes EIO, as it does in the other wrappers
        // that move no data.
        if (inside)
            if (auto* fault = countAndFind (openCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        const auto fd = dirfd == nullptr
                            ? real<int (*) (const char*, int, ...)> (name) (path, flags, mode)
                            : real<int (*) (int, const char*, int, ...)> (name) (*dirfd, path, flags, mode);

        // A directory opened this way is tracked too, so an fsync on the folder itself is counted,
        // and so is an openat below it.
        if (fd >= 0 && inside)
            track (fd);

        return fd;
    }

    ssize_t transfer (Call call, int fd, size_t count, ssize_t (*realCall) (int, void*, size_t), void* buffer)
    {
        if (isTracked (fd))
        {
            if (auto* fault = countAndFind (call))
            {
                if (fault->error != 0)
                    return failWith (fault->error);

                // The real call still moves this smaller amount and returns its true count: 4096
                // becomes 2048 and 5 becomes 2. A count of 1 stays, since halving it to 0 would
                // make a read look like the end of the file.
                count = count > 1 ? count / 2 : count;
            }
        }

        return realCall (fd, buffer, count);
    }

    int statPath (const char* name, const char* path, struct stat* info)
    {
        if (isInsideFolder (path))
            if (auto* fault = countAndFind (statCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return real<int (*) (const char*, struct stat*)> (name) (path, info);
    }
} // namespace

extern "C"
{
    int open (const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeArgument (flags, arguments);
        va_end (arguments);
        return openPath ("open", nullptr, path, flags, mode);
    }

    int open64 (const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeArgument (flags, arguments);
        va_end (arguments);
        return openPath ("open64", nullptr, path, flags, mode);
    }

    int openat (int dirfd, const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeArgument (flags, arguments);
        va_end (arguments);
        return openPath ("openat", &dirfd, path, flags, mode);
    }

    int openat64 (int dirfd, const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeArgument (flags, arguments);
        va_end (arguments);
        return openPath ("openat64", &dirfd, path, flags, mode);
    }

    ssize_t read (int fd, void* buffer, size_t count)
    {
        static auto* realRead = real<ssize_t (*) (int, void*, size_t)> ("read");
        return transfer (readCall, fd, count, realRead, buffer);
    }

    ssize_t write (int fd, const void* buffer, size_t count)
    {
        // Typed with a plain void* so that read and write can share transfer; the buffer is only
        // read from.
        static auto* realWrite = real<ssize_t (*) (int, void*, size_t)> ("write");
        return transfer (writeCall, fd, count, realWrite, const_cast<void*> (buffer));
    }

    int fsync (int fd)
    {
        if (isTracked (fd))
            if (auto* fault = countAndFind (fsyncCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return real<int (*) (int)> ("fsync") (fd);
    }

    int fdatasync (int fd)
    {
        // Shares its numbers with fsync: after one fsync, "fsync:2:EIO" strikes the fdatasync that
        // follows.
        if (isTracked (fd))
            if (auto* fault = countAndFind (fsyncCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return real<int (*) (int)> ("fdatasync") (fd);
    }

    // A start of the writing of a file's bytes, which a program may leave to its later sync.
    int sync_file_range (int fd, off64_t offset, off64_t numBytes, unsigned int flags)
    {
        if (isTracked (fd))
            if (auto* fault = countAndFind (syncFileRangeCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return real<int (*) (int, off64_t, off64_t, unsigned int)> ("sync_file_range") (fd, offset, numBytes, flags);
    }

    // A sync of the whole file system through a descriptor opened in the folder.
    int syncfs (int fd)
    {
        if (isTracked (fd))
            if (auto* fault = countAndFind (fsyncCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return real<int (*) (int)> ("syncfs") (fd);
    }

    int close (int fd)
    {
        const bool tracked = isTracked (fd);

        // Done before the real close, because once that returns another thread may open a file in
        // the folder under the same number, and untracking then would drop the new file.
        if (tracked)
            untrack (fd);

        // A close that fails has still let the descriptor go, as Linux does.
        const auto result = real<int (*) (int)> ("close") (fd);

        if (tracked)
            if (auto* fault = countAndFind (closeCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return result;
    }

    int rename (const char* from, const char* to)
    {
        // A rename with both ends inside the folder still counts once.
        if (isInsideFolder (from) || isInsideFolder (to))
            if (auto* fault = countAndFind (renameCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return real<int (*) (const char*, const char*)> ("rename") (from, to);
    }

    int unlink (const char* path)
    {
        if (isInsideFolder (path))
            if (auto* fault = countAndFind (unlinkCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return real<int (*) (const char*)> ("unlink") (path);
    }

    // The stat and lstat wrappers, with their 64 forms and the fstatat pair, all draw on the one
    // "stat" count.
    int stat (const char* path, struct stat* info) { return statPath ("stat", path, info); }
    int stat64 (const char* path, struct stat64* info)
    {
        return statPath ("stat64", path, reinterpret_cast<struct stat*> (info));
    }
    int lstat (const char* path, struct stat* info) { return statPath ("lstat", path, info); }
    int lstat64 (const char* path, struct stat64* info)
    {
        return statPath ("lstat64", path, reinterpret_cast<struct stat*> (info));
    }

    int fstatat (int dirfd, const char* path, struct stat* info, int flags)
    {
        if (isTracked (dirfd) || isInsideFolder (path))
            if (auto* fault = countAndFind (statCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return real<int (*) (int, const char*, struct stat*, int)> ("fstatat") (dirfd, path, info, flags);
    }

    int fstatat64 (int dirfd, const char* path, struct stat64* info, int flags)
    {
        if (isTracked (dirfd) || isInsideFolder (path))
            if (auto* fault = countAndFind (statCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return real<int (*) (int, const char*, struct stat64*, int)> ("fstatat64") (dirfd, path, info, flags);
    }

    DIR* opendir (const char* path)
    {
        const bool inside = isInsideFolder (path);

        if (inside)
            if (auto* fault = countAndFind (opendirCall); fault != nullptr)
                return (errno = fault->error != 0 ? fault->error : EIO, nullptr);

        auto* dir = real<DIR* (*) (const char*)> ("opendir") (path);

        if (dir != nullptr && inside)
        {
            // Tracking the stream's descriptor makes openat, fstatat and fsync on it count. track
            // takes the mutex itself, so it has to come before the lock below.
            track (dirfd (dir));
            const std::lock_guard lock (trackedMutex);
            trackedStreams.push_back (dir);
        }

        return dir;
    }

    struct dirent* readdir (DIR* dir)
    {
        // Null with errno set is how readdir reports an error; at the end of the folder it returns
        // null and leaves errno alone. The real stream does not advance, so a further call still
        // gets the entry that this one would have given.
        if (isTrackedStream (dir))
            if (auto* fault = countAndFind (readdirCall); fault != nullptr)
                return (errno = fault->error != 0 ? fault->error : EIO, nullptr);

        return real<struct dirent* (*) (DIR*)> ("readdir") (dir);
    }

    struct dirent64* readdir64 (DIR* dir)
    {
        if (isTrackedStream (dir))
            if (auto* fault = countAndFind (readdirCall); fault != nullptr)
                return (errno = fault->error != 0 ? fault->error : EIO, nullptr);

        return real<struct dirent64* (*) (DIR*)> ("readdir64") (dir);
    }

    int closedir (DIR* dir)
    {
        bool tracked = false;

        {
            // The block releases the mutex before untrack takes it again. Clearing the slot keeps
            // a later stream at the same address from being taken for this one.
            const std::lock_guard lock (trackedMutex);

            for (auto*& stream : trackedStreams)
                if (stream == dir)
                    stream = nullptr, tracked = true;
        }

        // The descriptor has to be asked for while the stream is still open, as dir is invalid
        // after the real closedir.
        if (tracked)
            untrack (dirfd (dir));

        const auto result = real<int (*) (DIR*)> ("closedir") (dir);

        // As with close, the fault changes only what the caller is told: the stream is already
        // gone and must not be closed again.
        if (tracked)
            if (auto* fault = countAndFind (closedirCall); fault != nullptr)
                return failWith (fault->error != 0 ? fault->error : EIO);

        return result;
    }
}
