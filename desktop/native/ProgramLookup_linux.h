// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Linux: finds a program on PATH without a shell. The framework decides between zenity and
// kdialog by running "which" through a shell (juce_linux_FileChooser.cpp), and its opener cannot
// tell that xdg-open is missing. On a framework upgrade, check whether it has a lookup of its own.

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD

namespace sorvane
{
    /** The program that a shell would run for this name: the first executable file of that name in
    the folders of PATH, in order; a non-existent file when there is none. The name is looked up
    as it is, so a name holding a "/" is never found.
*/
    juce::File findProgramOnPath (const juce::String& name);
} // namespace sorvane
#endif
