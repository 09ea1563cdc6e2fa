#include "MessageBoxes.h"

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
    juce::AlertWindow::showMessageBox (icon, "Sorvane", message, {}, nullptr);
}
