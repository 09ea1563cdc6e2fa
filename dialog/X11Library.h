#pragma once

/** A function of the X11 client library that the framework has loaded, for the few that its own
    table of X11 functions does not hold; nullptr where there is no such library (off X11, or
    before the framework has opened the display).
*/
void* findX11Function (const char* name);
