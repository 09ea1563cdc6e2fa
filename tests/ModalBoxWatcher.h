// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Reads and closes every message box that a modal loop shows while it is alive, as a user
    pressing OK would, and remembers what each box said.
*/
class ModalBoxWatcher final : private juce::Timer
{
public:
    struct Box
    {
        juce::MessageBoxIconType icon;
        juce::String title, message;
        juce::StringArray buttons;
    };

    /** onBoxShown runs while the box is still open, before it is closed. */
    explicit ModalBoxWatcher (std::function<void (const Box&)> onBoxShown = {});
    ~ModalBoxWatcher() override;

    const std::vector<Box>& getBoxes() const noexcept { return boxes; }

    /** How each box is answered: the result its button gives (0, as Escape, where not set). */
    std::function<int (const Box&)> answer;

private:
    void timerCallback() override;

    std::function<void (const Box&)> onBoxShown;
    std::vector<Box> boxes;

    JUCE_DECLARE_NON_COPYABLE (ModalBoxWatcher)
};
