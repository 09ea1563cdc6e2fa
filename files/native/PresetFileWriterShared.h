// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the two safe writers, PresetFileWriter_posix.cpp and PresetFileWriter_windows.cpp, share
// from files/PresetFileWriter.cpp: the name of the temporary file beside the target, and a
// failure told in the C library's words.
#include <juce_core/juce_core.h>

namespace sorvane
{
    /** A new hidden name for a temporary file beside target, its extension left out:
    ".<name>_temp<hex>", as the framework names its temporary files, shortened so that the whole
    name fits in the 255 bytes a file name may have.
*/
    juce::String temporaryStemFor (const juce::File& target);

    /** A failure in the C library's words for an errno value. */
    juce::Result failWithErrorCode (int errorCode);
} // namespace sorvane
