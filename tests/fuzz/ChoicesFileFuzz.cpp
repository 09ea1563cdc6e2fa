// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a folder's choices file. The reader must take them or refuse them, naming a
// line within the file; what it takes must come back whole from the text the writer makes of it,
// and that text read again must be taken as it is.
#include "FuzzChecks.h"

#include "engine/FolderChoices.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto reading = parseFolderChoices (data, size);
    FUZZ_CHECK (reading.found, showBytes ({ (const char*) data, size }));

    if (reading.refusal.has_value())
    {
        const auto lines = 1 + (int) std::count (data, data + size, (uint8_t) '\n');
        FUZZ_CHECK (reading.refusal->line >= 1 && reading.refusal->line <= lines,
                    std::to_string (reading.refusal->line) + " of " + std::to_string (lines));
        FUZZ_CHECK (reading.choices.isEmpty(), showBytes ({ (const char*) data, size }));
        return 0;
    }

    const auto text = formatFolderChoices (reading.choices).toStdString();
    FUZZ_CHECK (isValidUtf8 (text.data(), text.size()), showBytes (text));

    const auto again = parseFolderChoices (text.data(), text.size());
    FUZZ_CHECK (! again.refusal.has_value(), showBytes (text));
    FUZZ_CHECK (formatFolderChoices (again.choices).toStdString() == text, showBytes (text));
    return 0;
}
