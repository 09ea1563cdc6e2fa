// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Faults in the Win32 calls that the writer and the listing make on one folder, for the tests:
// what LD_PRELOAD does on Linux, done on Windows by pointing the test program's own import
// table (which the framework's code and Sorvane's, linked into it, call through) at wrappers
// that count the calls and fail the one asked for.
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace FailingCalls
{
    enum class Call
    {
        createFile, ///< CreateFileW
        writeFile, ///< WriteFile
        flushFileBuffers, ///< FlushFileBuffers
        closeHandle, ///< CloseHandle
        moveFileEx, ///< MoveFileExW
        deleteFile, ///< DeleteFileW
        findFirstFile, ///< FindFirstFileExW
        findNextFile ///< FindNextFileW
    };

    const char* getName (Call call);

    /** One fault: the number-th call of a kind (counted from 1) fails with the error, or, for
        WriteFile with a short write, writes only half and says so. A lasting fault fails every
        call of its kind from that one on, as a file that cannot be removed does.
    */
    struct Fault
    {
        Call call;
        int number;
        unsigned long error; ///< 0 for a short write
        bool lasting = false;
    };

    /** Points the import table at the wrappers; once is enough, later calls do nothing. Returns
        false if a call could not be found there.
    */
    bool install();

    /** Looks only at calls on paths inside this folder, and on the handles they opened; none
        (the default) looks at nothing. Clears the counts, the log and the faults.
    */
    void watch (const juce::File& folder);

    void inject (const std::vector<Fault>& faults);

    /** The calls seen since watch(), in order, as "<call>:<number>". */
    std::vector<std::string> getLog();

    /** The faults that were injected since watch(), as "<call>:<number>". */
    std::vector<std::string> getInjected();
} // namespace FailingCalls
