// SPDX-License-Identifier: GPL-3.0-or-later
// X11: see X11Library_linux.h.
#include "X11Library_linux.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>

namespace sorvane
{
    void* findX11Function (const char* name)
    {
        // The framework opens the library itself when it connects to the display: it is found, not
        // loaded a second time, and nothing is found before then.
        for (const auto* fileName : { "libX11.so.6", "libX11.so" })
        {
            if (auto* library = ::dlopen (fileName, RTLD_LAZY | RTLD_NOLOAD))
            {
                auto* function = ::dlsym (library, name);
                ::dlclose (library);
                return function;
            }
        }

        return nullptr;
    }
} // namespace sorvane

#else

namespace sorvane
{
    void* findX11Function (const char*) { return nullptr; }
} // namespace sorvane

#endif
