// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sorvane
{
    /** Keeps the audio libraries' own complaints off standard error before the framework looks for
        devices: where no JACK server runs (as on most desktops), JACK's library would otherwise
        write several lines each time Sorvane Map starts.
    */
    void quietenAudioLibraries();
} // namespace sorvane
