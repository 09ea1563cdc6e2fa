// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sorvane
{
    /** The exit statuses, as grep and diff use them. */
    enum BatchExitStatus
    {
        batchSucceeded = 0, ///< every folder got its preset
        batchSomeFolderFailed = 1, ///< a folder had no samples or could not be written
        batchUsageError = 2,
        batchLeftOutSamples = 3 ///< every folder got its preset, some without their samples at fault
    };

    /** Runs sorvane-batch with the arguments that follow its name (in UTF-8): results go to out,
    problems to err, one line each. Returns the exit status. Where err is a terminal, a run that
    lasts a second shows its progress there on a line it keeps rewriting (unless --quiet).
*/
    int runBatch (const std::vector<std::string>& arguments,
                  std::ostream& out,
                  std::ostream& err,
                  bool errorsGoToTerminal = false);
} // namespace sorvane
