// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The list of what the mapping had to say about a folder, each with its file and, where the
// window can settle it, a button for each way.
#include "MapModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace sorvane
{
    /** A folder may have a thousand things said of it: only the entries in view have components,
        made as they scroll in, so that a new list costs the message thread no more than a screenful.
    */
    class ProblemList final : public juce::Component
    {
    public:
        ProblemList();
        ~ProblemList() override;

        void setProblems (const std::vector<MapProblem>& problems);

        /** Whether the problems are settled here, or (as an imported instrument's) in their source. */
        void setSettledHere (bool settledHereNow)
        {
            settledHere = settledHereNow;
            repaint();
        }

        /** Called when an action's button is pressed. */
        std::function<void (const ProblemAction&)> onAction;

        /** Called with each new button, so that the window can filter its keys. */
        std::function<void (juce::Button&)> onButtonMade;

        /** Called when a problem's words are clicked, for the map to show where it is. */
        std::function<void (const MapProblem&)> onProblemClicked;

        /** What the heading says, as drawn. */
        juce::String getHeading() const;

        void resized() override;
        void paint (juce::Graphics& g) override;

    private:
        bool settledHere = true;
        struct Entry
        {
            MapProblem problem;
            juce::String words;
            std::vector<ProblemAction> actions;
            MapState state = MapState::problem;
            int y = 0, height = 0; ///< of its words, in the scrolled content
            std::vector<juce::Rectangle<int>> buttonBounds; ///< under its words, from their top
            int buttonsHeight = 0;

            std::unique_ptr<juce::Label> label; ///< while in view
            std::vector<std::unique_ptr<juce::TextButton>> buttons;
        };

        class Content;
        class Scroller;
        class Words;
        class ButtonLook;

        void layOut();
        void layOutButtons (Entry& entry, int width);
        void placeComponents (Entry& entry);
        int getHeadingHeight() const;
        void showEntriesInView();
        void makeComponents (Entry& entry);
        int getWordsHeight (const juce::String& words, int width);

        std::unique_ptr<ButtonLook> buttonLook;
        std::unique_ptr<Content> content;
        std::unique_ptr<Scroller> viewport;
        std::vector<Entry> entries;
        std::vector<MapProblem> shown;
        int numProblems = 0;

        // The height of each text at the width last laid out at: a re-plan while a folder is read
        // brings mostly the same words again.
        std::map<juce::String, int> heights;
        int heightsWidth = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProblemList)
    };
} // namespace sorvane
