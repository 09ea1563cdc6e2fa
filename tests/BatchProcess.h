// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Running the real sorvane-batch (or another of the tests' programs) in a folder, with or
// without faults put in front of its system calls.
#include "RunningProcess.h"
#include "TestHelpers.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

/** Runs the real sorvane-batch in a folder, without any display in its environment, and as the
    unprivileged user nobody when asked to and running as root.
*/
ProcessResult runBatchProcess (const std::vector<std::string>& arguments,
                               const juce::File& workingFolder,
                               bool asNobody = false,
                               const std::vector<std::string>& extraEnvironment = {},
                               const char* programPath = SORVANE_BATCH_PROGRAM);

std::string path (const juce::File& file);

/** What the fault library counted and injected in one run of the program. */
struct FaultLog
{
    std::map<std::string, int> counts;
    std::vector<std::string> injected;
    std::vector<std::string> calls; ///< in the order they were made, as "<call>:<number>"
};

/** Runs sorvane-batch with the fault library in front of the C library, seeing the calls on one
    folder only; faults as the library reads them ("readdir:3:EIO").
*/
ProcessResult runWithFaults (const std::vector<std::string>& arguments,
                             const juce::File& workingFolder,
                             const juce::File& faultFolder,
                             const std::string& faults,
                             FaultLog* log = nullptr,
                             const char* programPath = SORVANE_BATCH_PROGRAM);

/** Fails each call of a clean run in turn, with each fault it may meet (EIO and ENOSPC, and for
    reads and writes EINTR and a short count too); where that one fault was reported, each call
    the run made after it fails with EIO as well, to sweep the error path. runAndCheck runs the
    program under the faults given, checks what it left, and returns its exit status.
*/
void failEachCallInTurn (const std::vector<std::string>& calls,
                         const std::function<int (const std::string& faults, FaultLog& log)>& runAndCheck);

/** Every file and folder below a folder with its bytes, to show that nothing changed. */
std::map<std::string, std::string> snapshot (const juce::File& folder);
