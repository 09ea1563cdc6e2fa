// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: WASAPI and DirectSound write nothing to standard error; there is nothing to quieten.
#include "mapwindow/native/QuietAudio.h"

namespace sorvane
{
    void quietenAudioLibraries() {}
} // namespace sorvane
