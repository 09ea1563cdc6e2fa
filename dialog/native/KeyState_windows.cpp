// Windows: whether Return or space is down, asked of the system, as on X11 (see
// KeyState_linux.cpp); the framework's record is kept from the window's own messages only.
#include "dialog/HeldKeys.h"

#include <windows.h>

bool isKeyPhysicallyDown (int keyCode)
{
    return (::GetAsyncKeyState (keyCode == juce::KeyPress::spaceKey ? VK_SPACE : VK_RETURN) & 0x8000) != 0;
}
