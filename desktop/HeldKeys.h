// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
    /** Lets one press of Return or space press a button once, however long the key is held.

    The desktop repeats a key that is held down, and the framework hands each repeat on as a new
    press: Return held on Browse would run the folder panel again and again, and the Return that
    closes a box, still held when the box has gone, would press the control that has the focus
    after it. Added as a key listener to the controls of a window, this lets the first press of
    each key through and swallows the key, repeats included, until it is released.

    takeKeysHeldNow() counts the keys that are down at that moment as used, and drops the
    presses, repeats and releases of them that are still waiting to be read: they were made
    before that moment, by a press that has already done its work, and a key released meanwhile
    would otherwise have its waiting repeats taken for new presses. Where they cannot be dropped
    (on Windows), a key whose release from the keyboard still waits counts as used as well. Call it when a box opens, and
    when a window gets the keyboard back from a box or the folder panel, whose keys it never saw.
*/
    class HeldKeyFilter final : public juce::KeyListener
    {
    public:
        /** Asks whether the keyboard holds a key down now; the system's answer (isKeyPhysicallyDown)
        unless a test stands in for it.
    */
        using KeyStateQuery = bool (*) (int keyCode);

        /** Asks whether a release of the key that the keyboard made waits to be read; the system's
        answer (isKeyboardReleaseWaiting) unless a test stands in for it.
    */
        using ReleaseQuery = bool (*) (int keyCode);

        explicit HeldKeyFilter (KeyStateQuery keyStateQuery = nullptr, ReleaseQuery releaseQuery = nullptr) noexcept;

        /** Return and space, for the controls they press. */
        static bool isActivationKey (const juce::KeyPress& key) noexcept;

        void takeKeysHeldNow();

        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
        bool keyStateChanged (bool isKeyDown, juce::Component*) override;

        /** True while a key used here has not been released. */
        bool isHoldingUsedKey() const noexcept { return ! usedKeys.isEmpty(); }

    private:
        KeyStateQuery isKeyDown;
        ReleaseQuery isReleaseWaiting;
        juce::Array<int> usedKeys;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeldKeyFilter)
    };

    /** Whether the keyboard holds this key (Return or space) down now, as the system knows it: the
    framework's own record misses a release that went to a window that has gone since, and on
    X11 takes a repeat's release for a real one when the repeated press has not been read yet.
*/
    bool isKeyPhysicallyDown (int keyCode);

    /** Whether a release of this key (Return or space) that the keyboard made, not one that another
    program sent, waits to be read (on X11 and Windows; elsewhere never): a press read now, with
    the key already up, is then a repeat made while it was held.
*/
    bool isKeyboardReleaseWaiting (int keyCode);

    /** Drops the presses and releases of Return and space that the system has sent and the program
    has not yet read (on X11; elsewhere nothing).
*/
    void discardWaitingActivationKeyEvents();

    /** Shift, Ctrl and Alt as they were held when this key was pressed. On Windows the framework
    asks the keyboard as it is when it reads the key (GetAsyncKeyState, juce_win32_Windowing.cpp),
    and a program that reads its keys a moment late, busy or on a loaded machine, gets Ctrl+S
    after Ctrl has come up: as a plain S. This adds the state that goes with the key's own message
    (GetKeyState) to what the framework saw. Elsewhere it is the key's own. On a framework upgrade,
    check how the Windows peer reads the modifiers of a key.
*/
    juce::ModifierKeys getModifiersPressedWith (const juce::KeyPress& key);
} // namespace sorvane
