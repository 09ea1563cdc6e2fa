// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A library's entries read byte by byte from its local headers, as a zip is laid out, with no
// zip reader: what each one holds and whether its header is the one every entry must have.
#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

/** The entries of a zip in their order, each its name and its bytes, or, where a header is not
    what sorvane-batch writes (stored, named in UTF-8, at the fixed time, its CRC and sizes those
    of its bytes), a last entry named "<problem>" that says why.
*/
std::vector<std::pair<std::string, std::string>> readZipEntries (const juce::File& zip);
