// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: the framework's JACK device type loads libjack itself (juce_linux_JackAudio.cpp) and never
// sets its error and information functions, whose defaults write to standard error when no server
// runs. Loaded here first, the same library's functions are set to say nothing; where it is not
// there, there is nothing to quieten. On a framework upgrade, check whether the JACK type sets them.
#include "mapwindow/native/QuietAudio.h"

#include <dlfcn.h>

#include <initializer_list>

namespace sorvane
{
    static void sayNothing (const char*) {}

    void quietenAudioLibraries()
    {
        using SetMessageFunction = void (*) (void (*) (const char*));
        auto* jack = dlopen ("libjack.so.0", RTLD_LAZY);

        if (jack == nullptr)
            return;

        // Kept loaded: the framework opens the same library and uses it from then on.
        for (auto* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* set = reinterpret_cast<SetMessageFunction> (dlsym (jack, name)))
                set (&sayNothing);
    }
} // namespace sorvane
