// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailingCalls.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <cwctype>
#include <set>

namespace FailingCalls
{
    namespace
    {
        // Must equal the number of enumerators in Call, since a Call value is used as an index
        // into the counts here and into the names in getName(). A new kind of call needs all three
        // extended together.
        constexpr size_t numCalls = 8;

        // What the wrappers know between one watch() and the next. watch() replaces it as a whole,
        // so a new field is reset there without further code.
        struct State
        {
            std::wstring folder; // with a separator at the end; empty to look at nothing
            // Handles opened on watched paths, both of files and of searches. Calls such as
            // WriteFile get no path, so membership here is how they are recognised. A handle
            // leaves the set before it is closed.
            std::set<HANDLE> handles;
            std::array<int, numCalls> counts {};
            std::vector<Fault> faults;
            std::vector<std::string> log, injected;
        };

        // Built on first use, so a wrapper finds it ready however early in the program it is
        // called.
        State& state()
        {
            static State s;
            return s;
        }

        // Each pointer holds the address that stood in the import table before patch() replaced
        // it, or null while nothing was found. The wrappers must call through these: the plain
        // function name would go through the patched entry and lead back into the wrapper.
        decltype (&CreateFileW) realCreateFileW = nullptr;
        decltype (&WriteFile) realWriteFile = nullptr;
        decltype (&FlushFileBuffers) realFlushFileBuffers = nullptr;
        decltype (&CloseHandle) realCloseHandle = nullptr;
        decltype (&MoveFileExW) realMoveFileExW = nullptr;
        decltype (&DeleteFileW) realDeleteFileW = nullptr;
        decltype (&FindFirstFileExW) realFindFirstFileExW = nullptr;
        decltype (&FindNextFileW) realFindNextFileW = nullptr;

        // Compares text only: a relative path is not resolved, and the folder's own path without a
        // separator does not match. With the folder "C:\T\Piano\", "c:/t/piano/a.wav" is watched,
        // while "C:\T\Piano2\a.wav" is not, because the separator at the end has to match too.
        bool isWatched (LPCWSTR path)
        {
            auto& folder = state().folder;

            if (path == nullptr || folder.empty())
                return false;

            std::wstring given (path);

            // The prefix of an extended path is four characters long and is dropped, so that both
            // forms of a path compare alike.
            if (given.rfind (L"\\\\?\\", 0) == 0)
                given = given.substr (4);

            // Keeps given[i] in range in the loop below, which runs over the length of the folder.
            if (given.size() < folder.size())
                return false;

            for (size_t i = 0; i < folder.size(); ++i)
            {
                const auto a = given[i] == L'/' ? L'\\' : given[i];

                if (std::towlower (a) != std::towlower (folder[i]))
                    return false;
            }

            return true;
        }

        bool isWatched (HANDLE handle) { return state().handles.count (handle) != 0; }

        /** Counts the call; the fault that it is to meet, if any. */
        const Fault* count (Call call)
        {
            auto& s = state();
            // Counted up before use, so the first call is number 1, as Fault::number expects. The
            // call is logged before the faults are looked at, so a call that is made to fail still
            // takes a number and a place in the log.
            const auto number = ++s.counts[(size_t) call];
            const auto name = std::string (getName (call)) + ":" + std::to_string (number);
            s.log.push_back (name);

            for (auto& fault : s.faults)
            {
                // For number 2, a plain fault meets the second call only, and a lasting one meets
                // the second, third and later ones. The first match in the list wins.
                if (fault.call == call && (fault.number == number || (fault.lasting && number > fault.number)))
                {
                    s.injected.push_back (name);
                    // Points into the list of faults, so it holds only until inject() or watch()
                    // replaces that list. The wrappers use it at once and do not keep it.
                    return &fault;
                }
            }

            return nullptr;
        }

        HANDLE WINAPI failingCreateFileW (LPCWSTR name,
                                          DWORD access,
                                          DWORD share,
                                          LPSECURITY_ATTRIBUTES security,
                                          DWORD disposition,
                                          DWORD flags,
                                          HANDLE templateFile)
        {
            if (! isWatched (name))
                return realCreateFileW (name, access, share, security, disposition, flags, templateFile);

            // The fault is answered without the real call, so no file is created or emptied, and
            // there is no handle to close.
            if (const auto* fault = count (Call::createFile))
            {
                SetLastError (fault->error);
                return INVALID_HANDLE_VALUE;
            }

            const auto handle = realCreateFileW (name, access, share, security, disposition, flags, templateFile);

            // Remembering the handle is what makes later writes, flushes and the close count. A
            // failed open adds nothing, or INVALID_HANDLE_VALUE itself would pass as watched.
            if (handle != INVALID_HANDLE_VALUE)
                state().handles.insert (handle);

            return handle;
        }

        BOOL WINAPI
            failingWriteFile (HANDLE handle, LPCVOID data, DWORD numBytes, LPDWORD numWritten, LPOVERLAPPED overlapped)
        {
            if (! isWatched (handle))
                return realWriteFile (handle, data, numBytes, numWritten, overlapped);

            if (const auto* fault = count (Call::writeFile))
            {
                // A short write succeeds with fewer bytes: of 4096 asked for, 2048 are really
                // written, and the caller can tell only from numWritten. A write of one byte or
                // none has no smaller half to write, so it fails below as a full disk instead.
                if (fault->error == 0 && numBytes > 1)
                    return realWriteFile (handle, data, numBytes / 2, numWritten, overlapped);

                // The failure writes nothing, and the count says so rather than keeping whatever
                // the caller had in it.
                if (numWritten != nullptr)
                    *numWritten = 0;

                SetLastError (fault->error == 0 ? ERROR_DISK_FULL : fault->error);
                return FALSE;
            }

            return realWriteFile (handle, data, numBytes, numWritten, overlapped);
        }

        BOOL WINAPI failingFlushFileBuffers (HANDLE handle)
        {
            if (isWatched (handle))
                if (const auto* fault = count (Call::flushFileBuffers))
                {
                    SetLastError (fault->error);
                    return FALSE;
                }

            return realFlushFileBuffers (handle);
        }

        BOOL WINAPI failingCloseHandle (HANDLE handle)
        {
            if (! isWatched (handle))
                return realCloseHandle (handle);

            // The handle is closed whatever is reported, as a failing close still frees it.
            state().handles.erase (handle);
            // The handle was forgotten first because Windows may give the same value to another
            // file once it is closed, and that file need not be a watched one.
            const auto* fault = count (Call::closeHandle);
            const auto closed = realCloseHandle (handle);

            if (fault != nullptr)
            {
                // Set after the real close, which could otherwise overwrite the error.
                SetLastError (fault->error);
                return FALSE;
            }

            return closed;
        }

        BOOL WINAPI failingMoveFileExW (LPCWSTR from, LPCWSTR to, DWORD flags)
        {
            // One end inside the folder is enough, and a move with both ends inside still counts
            // once. On a fault the real move is not made, so both files stay as they were.
            if (isWatched (from) || isWatched (to))
                if (const auto* fault = count (Call::moveFileEx))
                {
                    SetLastError (fault->error);
                    return FALSE;
                }

            return realMoveFileExW (from, to, flags);
        }

        BOOL WINAPI failingDeleteFileW (LPCWSTR name)
        {
            // A fault leaves the file in place, as a refused removal would.
            if (isWatched (name))
                if (const auto* fault = count (Call::deleteFile))
                {
                    SetLastError (fault->error);
                    return FALSE;
                }

            return realDeleteFileW (name);
        }

        HANDLE WINAPI failingFindFirstFileExW (LPCWSTR pattern,
                                               FINDEX_INFO_LEVELS level,
                                               LPVOID data,
                                               FINDEX_SEARCH_OPS search,
                                               LPVOID filter,
                                               DWORD flags)
        {
            // A search pattern such as the folder followed by "\*" starts with the folder and its
            // separator, so it passes the same test as a file's path.
            if (! isWatched (pattern))
                return realFindFirstFileExW (pattern, level, data, search, filter, flags);

            if (const auto* fault = count (Call::findFirstFile))
            {
                SetLastError (fault->error);
                return INVALID_HANDLE_VALUE;
            }

            const auto handle = realFindFirstFileExW (pattern, level, data, search, filter, flags);

            // Search handles share the set with file handles, which lets failingFindNextFileW
            // recognise them.
            if (handle != INVALID_HANDLE_VALUE)
                state().handles.insert (handle);

            return handle;
        }

        BOOL WINAPI failingFindNextFileW (HANDLE handle, LPWIN32_FIND_DATAW data)
        {
            // The call that finds no further entry is counted as well. A caller tells that
            // ordinary end from a fault by the last error alone, as both return FALSE.
            if (isWatched (handle))
                if (const auto* fault = count (Call::findNextFile))
                {
                    SetLastError (fault->error);
                    return FALSE;
                }

            return realFindNextFileW (handle, data);
        }

        // FindClose frees a search handle, which a later handle of the system's may then reuse.
        decltype (&FindClose) realFindClose = nullptr;

        BOOL WINAPI watchingFindClose (HANDLE handle)
        {
            // FindClose is neither counted nor failed. It is wrapped just to drop the handle,
            // without which a later handle of the same value would be taken for a watched one.
            // Erasing a handle that is not in the set does nothing.
            state().handles.erase (handle);
            return realFindClose (handle);
        }

        /** Points every import of the function in the program's import table at the replacement. */
        bool patch (const char* functionName, void* replacement, void** original)
        {
            // A null name gives the program's own module. Libraries loaded beside it have import
            // tables of their own, which are left alone. The offsets in the headers count from
            // this base, hence the additions below.
            auto* base = reinterpret_cast<BYTE*> (GetModuleHandleW (nullptr));
            const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
            const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
            const auto& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
            bool found = false;

            for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + imports.VirtualAddress);
                 library->Name != 0;
                 ++library)
            {
                // Without the table of names the imports cannot be told apart.
                if (library->OriginalFirstThunk == 0)
                    continue;

                auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*> (base + library->OriginalFirstThunk);
                auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*> (base + library->FirstThunk);

                // Two arrays run side by side: entry i of the first names the function whose
                // address the loader put into entry i of the second. Both pointers must therefore
                // advance together, also when an entry is skipped.
                for (; names->u1.AddressOfData != 0; ++names, ++addresses)
                {
                    // An import by ordinal has a number in place of a name, so there is no string
                    // to compare.
                    if (IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal))
                        continue;

                    const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData);

                    if (std::strcmp (reinterpret_cast<const char*> (byName->Name), functionName) != 0)
                        continue;

                    // The table can be write-protected once the program is loaded, so the entry is
                    // made writable for the change and then given back the protection it had.
                    DWORD protection = 0;
                    VirtualProtect (
                        &addresses->u1.Function, sizeof (addresses->u1.Function), PAGE_READWRITE, &protection);

                    // Only the first address is kept. If an entry that already holds the wrapper
                    // were saved here, the wrapper would end up calling itself without end.
                    if (*original == nullptr)
                        *original = reinterpret_cast<void*> (addresses->u1.Function);

                    addresses->u1.Function = reinterpret_cast<ULONG_PTR> (replacement);
                    // VirtualProtect has to have somewhere to store the previous protection, so
                    // the variable serves for that too.
                    VirtualProtect (&addresses->u1.Function, sizeof (addresses->u1.Function), protection, &protection);
                    found = true;
                }
            }

            return found;
        }

        // Takes the wrapper and the saved pointer as one type, so a wrapper whose signature
        // differs from the real function's does not compile. The inner call picks the overload
        // above, which works on untyped pointers. If nothing is found, the saved pointer keeps its
        // value.
        template <typename Function>
        bool patch (const char* name, Function replacement, Function& original)
        {
            void* saved = reinterpret_cast<void*> (original);
            const auto found = patch (name, reinterpret_cast<void*> (replacement), &saved);
            original = reinterpret_cast<Function> (saved);
            return found;
        }
    } // namespace

    const char* getName (Call call)
    {
        // In the order of the enumerators of Call, whose values are the indices. The log uses
        // these names, and the sweep turns them back into calls.
        const char* const names[] = { "CreateFileW", "WriteFile",   "FlushFileBuffers", "CloseHandle",
                                      "MoveFileExW", "DeleteFileW", "FindFirstFileExW", "FindNextFileW" };
        return names[(size_t) call];
    }

    bool install()
    {
        // A local static runs its initialiser once, so later calls give the first result again.
        static const bool installed = []
        {
            bool all = true;
            // patch() stands to the left of && so that it runs even after an earlier one has
            // failed. The other way round, the first missing function would leave the rest
            // unpatched.
            all = patch ("CreateFileW", &failingCreateFileW, realCreateFileW) && all;
            all = patch ("WriteFile", &failingWriteFile, realWriteFile) && all;
            all = patch ("FlushFileBuffers", &failingFlushFileBuffers, realFlushFileBuffers) && all;
            all = patch ("CloseHandle", &failingCloseHandle, realCloseHandle) && all;
            all = patch ("MoveFileExW", &failingMoveFileExW, realMoveFileExW) && all;
            all = patch ("DeleteFileW", &failingDeleteFileW, realDeleteFileW) && all;
            all = patch ("FindFirstFileExW", &failingFindFirstFileExW, realFindFirstFileExW) && all;
            all = patch ("FindNextFileW", &failingFindNextFileW, realFindNextFileW) && all;
            all = patch ("FindClose", &watchingFindClose, realFindClose) && all;
            return all;
        }();

        return installed;
    }

    void watch (const juce::File& folder)
    {
        auto& s = state();
        // Faults have to be injected after this, since they are dropped here with everything else.
        // A handle that is still open from before is no longer watched.
        s = State {};

        if (folder != juce::File())
            s.folder = std::wstring (folder.getFullPathName().toWideCharPointer()) + L"\\";
    }

    // Replaces the earlier list but keeps the counts, so the numbers of the faults still count
    // from watch().
    void inject (const std::vector<Fault>& faults) { state().faults = faults; }

    // Returns a copy, which the caller can keep when the next watch() empties the log.
    std::vector<std::string> getLog() { return state().log; }

    std::vector<std::string> getInjected() { return state().injected; }
} // namespace FailingCalls
