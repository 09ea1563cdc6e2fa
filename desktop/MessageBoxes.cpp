// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxes.h"

#include "HeldKeys.h"

namespace sorvane
{
    void hideTooltips()
    {
        auto& desktop = juce::Desktop::getInstance();

        // A tooltip that is showing is a window of its own on the desktop.
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* tooltip = dynamic_cast<juce::TooltipWindow*> (desktop.getComponent (i)))
                tooltip->hideTip();
    }

    void showMessageBox (juce::MessageBoxIconType icon, const juce::String& message)
    {
        hideTooltips();

        auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();

        if (lookAndFeel.isUsingNativeAlertWindows())
        {
            juce::AlertWindow::showMessageBox (icon, "Sorvane", message, {}, nullptr);
            return;
        }

        // The box that AlertWindow::showMessageBox makes and runs, with a button text left empty,
        // made here so that a key still held down when it opens (the Return that pressed Create,
        // say) does not close it unseen on its release or its repeats.
        HeldKeyFilter heldKeys;
        heldKeys.takeKeysHeldNow();

        const std::unique_ptr<juce::AlertWindow> box (
            lookAndFeel.createAlertWindow ("Sorvane", message, TRANS ("OK"), {}, {}, icon, 1, nullptr));
        // The box's button has the focus, and a focused button takes Return before its window does.
        box->addKeyListener (&heldKeys);

        for (auto* child : box->getChildren())
            child->addKeyListener (&heldKeys);

        box->runModalLoop();
    }

    void giveKeyboardBackAfterBox (juce::Component& window, juce::Component* control)
    {
        if (! window.isShowing() || window.hasKeyboardFocus (true))
            return;

        if (control != nullptr && window.isParentOf (control) && control->isShowing() && control->isEnabled())
            control->grabKeyboardFocus();
        else
            window.grabKeyboardFocus();
    }
} // namespace sorvane
