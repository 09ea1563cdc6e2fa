// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: whether Return or space is down, asked of the system, as on X11 (see
// KeyState_linux.cpp); the framework's record is kept from the window's own messages only.
// The Enter keys, the main one and the keypad's, are both VK_RETURN.
#include "desktop/HeldKeys.h"

#include <windows.h>

namespace sorvane
{
    namespace
    {
        int toVirtualKey (int keyCode) { return keyCode == juce::KeyPress::spaceKey ? VK_SPACE : VK_RETURN; }
    } // namespace

    bool isKeyPhysicallyDown (int keyCode) { return (::GetAsyncKeyState (toVirtualKey (keyCode)) & 0x8000) != 0; }

    // GetKeyState follows the keyboard's messages as this thread reads them, GetAsyncKeyState the
    // keyboard now: a key that the first has down and the second has up has a release from the
    // keyboard still waiting in the queue. Keys that other programs post change neither.
    bool isKeyboardReleaseWaiting (int keyCode)
    {
        const auto key = toVirtualKey (keyCode);
        return (::GetKeyState (key) & 0x8000) != 0 && (::GetAsyncKeyState (key) & 0x8000) == 0;
    }

    // The key messages already waiting are left in the queue, for the framework to read; the held
    // keys' repeats among them are told by isKeyboardReleaseWaiting instead.
    void discardWaitingActivationKeyEvents() {}

    juce::ModifierKeys getModifiersPressedWith (const juce::KeyPress& key)
    {
        // Those the framework saw as well: a key made in the program, rather than read from the
        // keyboard, has no message behind it.
        const auto wasDown = [] (int virtualKey) { return (::GetKeyState (virtualKey) & 0x8000) != 0; };
        auto flags = key.getModifiers().getRawFlags();

        if (wasDown (VK_SHIFT))
            flags |= juce::ModifierKeys::shiftModifier;

        // AltGr comes as the left Ctrl with the right Alt, which the framework takes for Alt alone.
        if (wasDown (VK_RMENU) && ! wasDown (VK_RCONTROL))
            flags |= juce::ModifierKeys::altModifier;
        else
        {
            if (wasDown (VK_CONTROL))
                flags |= juce::ModifierKeys::ctrlModifier;

            if (wasDown (VK_MENU))
                flags |= juce::ModifierKeys::altModifier;
        }

        return juce::ModifierKeys (flags);
    }
} // namespace sorvane
