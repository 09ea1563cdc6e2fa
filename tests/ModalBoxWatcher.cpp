// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalBoxWatcher.h"

ModalBoxWatcher::ModalBoxWatcher (std::function<void (const Box&)> callback) : onBoxShown (std::move (callback))
{
    startTimer (20);
}

ModalBoxWatcher::~ModalBoxWatcher() { stopTimer(); }

void ModalBoxWatcher::timerCallback()
{
    auto* manager = juce::ModalComponentManager::getInstance();

    for (int i = manager->getNumModalComponents(); --i >= 0;)
    {
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (i)))
        {
            Box box { alert->getAlertType(), alert->getName(), {}, {} };

            // The box keeps its message only in its accessible description: "<title>. <message>".
            box.message = alert->getDescription().fromFirstOccurrenceOf (box.title + ". ", false, false);

            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    box.buttons.add (button->getButtonText());

            boxes.push_back (box);

            if (onBoxShown != nullptr)
                onBoxShown (box);

            alert->exitModalState (answer != nullptr ? answer (box) : 0);
        }
    }
}
