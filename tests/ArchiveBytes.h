// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A .h2drumkit archive laid out here: a ustar archive, compressed with gzip.
#include <string>
#include <tuple>
#include <vector>

/** The archive of entries (each its name, its content and its ustar type: '0' a file, '5' a
    folder, '2' a link), its tar cut after its first cutAt bytes where asked.
*/
std::string tarGz (const std::vector<std::tuple<std::string, std::string, char>>& entries,
                   size_t cutAt = std::string::npos);
