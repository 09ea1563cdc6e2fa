// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldKeys.h"

namespace sorvane
{
    HeldKeyFilter::HeldKeyFilter (KeyStateQuery keyStateQuery, ReleaseQuery releaseQuery) noexcept
        : isKeyDown (keyStateQuery != nullptr ? keyStateQuery : isKeyPhysicallyDown)
        , isReleaseWaiting (releaseQuery != nullptr ? releaseQuery : isKeyboardReleaseWaiting)
    {
    }

    bool HeldKeyFilter::isActivationKey (const juce::KeyPress& key) noexcept
    {
        return key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey;
    }

    void HeldKeyFilter::takeKeysHeldNow()
    {
        usedKeys.clearQuick();
        discardWaitingActivationKeyEvents();

        // A key already up whose release has not been read yet (where the waiting events stay, as
        // on Windows) was down when its press was made: its waiting repeats are of that press.
        for (const auto keyCode : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
            if (isKeyDown (keyCode) || isReleaseWaiting (keyCode))
                usedKeys.add (keyCode);
    }

    bool HeldKeyFilter::keyPressed (const juce::KeyPress& key, juce::Component*)
    {
        if (! isActivationKey (key))
            return false;

        if (usedKeys.contains (key.getKeyCode()))
            return true;

        usedKeys.add (key.getKeyCode());
        return false;
    }

    bool HeldKeyFilter::keyStateChanged (bool keyGoesDown, juce::Component*)
    {
        if (usedKeys.isEmpty())
            return false;

        // The system's own state, not the framework's record: a repeat comes as a release and a new
        // press, and the framework takes the release for a real one when the press has not yet been
        // read with it. A key that is up again stays used while a press of it is read ahead of the
        // keyboard's release: that press is a repeat made while the key was held, which would
        // otherwise press a second time (the box that the first press opened, say). A press sent by
        // another program has no such release behind it, and is a new press.
        usedKeys.removeIf ([this, keyGoesDown] (int keyCode)
                           { return ! isKeyDown (keyCode) && ! (keyGoesDown && isReleaseWaiting (keyCode)); });

        // A button pressed from the keyboard by a shortcut goes on its key's release: while a used key
        // is down, no control is to take its state as a press of its own.
        return isHoldingUsedKey();
    }
} // namespace sorvane
