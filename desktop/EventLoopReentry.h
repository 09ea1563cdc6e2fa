// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sorvane
{
    /** Makes the framework's event loop safe for the modal loops that the program's boxes and the
    folder panel run inside its callbacks (on Linux; elsewhere it does nothing). Call it once,
    before the first window is made.
*/
    void prepareEventLoopForModalLoops();
} // namespace sorvane
