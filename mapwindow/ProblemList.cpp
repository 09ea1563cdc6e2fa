// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProblemList.h"

#include "FittedText.h"
#include "MapColours.h"

#include <algorithm>

namespace sorvane
{
    namespace
    {
        constexpr int buttonHeight = 22, buttonGap = 4, buttonInset = 12, entryGap = 4, wordsInset = 4;
        constexpr int headingLineHeight = 18;
        constexpr float fontHeight = 13.0f, buttonFontHeight = 14.0f, headingFontHeight = 14.0f;

        bool isSameProblems (const std::vector<MapProblem>& a, const std::vector<MapProblem>& b)
        {
            if (a.size() != b.size())
                return false;

            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].words != b[i].words || a[i].actions.size() != b[i].actions.size())
                    return false;

            return true;
        }
    } // namespace

    /** What the viewport scrolls: the entries one under another. */
    class ProblemList::Content final : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override { g.fillAll (MapColours::panel); }
    };

    /** A problem's words, which show where it is on the map when clicked. */
    class ProblemList::Words final : public juce::Label
    {
    public:
        std::function<void()> onClick;

        void mouseUp (const juce::MouseEvent& event) override
        {
            if (onClick != nullptr && event.mouseWasClicked())
                onClick();
        }
    };

    /** The buttons' text keeps its size however wide the button is: a long one wraps onto a second
        line of a taller button rather than shrinking to unreadable.
    */
    class ProblemList::ButtonLook final : public juce::LookAndFeel_V4
    {
    public:
        juce::Font getTextButtonFont (juce::TextButton&, int) override { return juce::Font (buttonFontHeight); }

        /** The words as they are drawn on a button of this width, wrapped at its words. */
        static juce::TextLayout layOutText (const juce::String& text, juce::Colour colour, int buttonWidth)
        {
            juce::AttributedString words;
            words.append (text, juce::Font (buttonFontHeight), colour);
            words.setJustification (juce::Justification::centred);
            juce::TextLayout layout;
            layout.createLayout (words, (float) juce::jmax (1, buttonWidth - buttonPadding));
            return layout;
        }

        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override
        {
            const auto colour = button.findColour (juce::TextButton::textColourOffId)
                                    .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
            const auto layout = layOutText (button.getButtonText(), colour, button.getWidth());
            const auto height = layout.getHeight();
            layout.draw (g,
                         { (float) buttonPadding / 2.0f,
                           ((float) button.getHeight() - height) / 2.0f,
                           (float) (button.getWidth() - buttonPadding),
                           height });
        }

        static constexpr int buttonPadding = 20;
    };

    /** The viewport, which says when another part of the list comes into view. */
    class ProblemList::Scroller final : public juce::Viewport
    {
    public:
        std::function<void()> onScroll;

        void visibleAreaChanged (const juce::Rectangle<int>&) override
        {
            if (onScroll != nullptr)
                onScroll();
        }
    };

    ProblemList::ProblemList()
    {
        buttonLook = std::make_unique<ButtonLook>();
        content = std::make_unique<Content>();
        viewport = std::make_unique<Scroller>();
        viewport->setViewedComponent (content.get(), false);
        viewport->setScrollBarsShown (true, false);
        viewport->setWantsKeyboardFocus (false);
        viewport->onScroll = [this] { showEntriesInView(); };
        addAndMakeVisible (*viewport);
    }

    ProblemList::~ProblemList()
    {
        // The buttons go before the look they are drawn with.
        entries.clear();
    }

    void ProblemList::setProblems (const std::vector<MapProblem>& problems)
    {
        // The buttons stay while the problems do, so that the keyboard focus is not lost on a re-plan.
        if (isSameProblems (problems, shown))
            return;

        shown = problems;
        entries.clear();
        numProblems = 0;

        // What is said of the whole folder, such as the octave hint, comes first.
        auto ordered = problems;
        std::stable_partition (ordered.begin(),
                               ordered.end(),
                               [] (const MapProblem& problem) { return problem.diagnostic.fileName.isEmpty(); });

        for (auto& problem : ordered)
        {
            Entry entry;
            entry.problem = problem;
            entry.state = problem.diagnostic.severity == Diagnostic::Severity::problem  ? MapState::problem
                          : problem.diagnostic.severity == Diagnostic::Severity::notice ? MapState::notice
                                                                                        : MapState::fine;
            entry.words = problem.words;
            entry.actions = problem.actions;
            numProblems += entry.state == MapState::problem ? 1 : 0;
            entries.push_back (std::move (entry));
        }

        // The heading may take another line now.
        resized();
        repaint();
    }

    int ProblemList::getWordsHeight (const juce::String& words, int width)
    {
        if (width != heightsWidth)
        {
            heights.clear();
            heightsWidth = width;
        }

        if (const auto known = heights.find (words); known != heights.end())
            return known->second;

        // Long words wrap over as many lines as they need.
        juce::AttributedString text;
        text.append (words, juce::Font (fontHeight));
        juce::TextLayout layout;
        layout.createLayout (text, (float) width - 2.0f * wordsInset);
        const auto height = juce::jmax (18, (int) std::ceil (layout.getHeight()) + 4);
        heights.emplace (words, height);
        return height;
    }

    // The buttons as wide as their words, side by side, wrapping onto another row where the list
    // is too narrow; one wider than the list takes two lines or more.
    void ProblemList::layOutButtons (Entry& entry, int width)
    {
        entry.buttonBounds.clear();
        const juce::Font font (buttonFontHeight);
        const auto right = width - 4;
        int x = buttonInset, y = 0, rowHeight = 0;

        for (auto& action : entry.actions)
        {
            const auto wanted = getTextWidth (font, action.label) + ButtonLook::buttonPadding;
            const auto room = juce::jmax (40, right - buttonInset);
            const auto w = juce::jmin (wanted, room);
            // Only a button as wide as the list wraps its words.
            const auto lines = wanted <= room ? 1 : ButtonLook::layOutText (action.label, {}, w).getNumLines();
            const auto h = buttonHeight + juce::jmax (0, lines - 1) * (int) std::ceil (font.getHeight());

            if (x > buttonInset && x + w > right)
            {
                x = buttonInset;
                y += rowHeight + buttonGap;
                rowHeight = 0;
            }

            entry.buttonBounds.push_back ({ x, y, w, h });
            x += w + buttonGap;
            rowHeight = juce::jmax (rowHeight, h);
        }

        entry.buttonsHeight = entry.actions.empty() ? 0 : y + rowHeight + buttonGap;
    }

    void ProblemList::placeComponents (Entry& entry)
    {
        if (entry.label == nullptr)
            return;

        entry.label->setBounds (wordsInset, entry.y, content->getWidth() - wordsInset, entry.height);

        for (size_t i = 0; i < entry.buttons.size() && i < entry.buttonBounds.size(); ++i)
            entry.buttons[i]->setBounds (entry.buttonBounds[i].translated (0, entry.y + entry.height));
    }

    void ProblemList::layOut()
    {
        const auto width = juce::jmax (100, viewport->getWidth() - viewport->getScrollBarThickness() - 2);
        int y = 2;

        for (auto& entry : entries)
        {
            entry.y = y;
            entry.height = getWordsHeight (entry.words, width);
            layOutButtons (entry, width);
            y += entry.height + entry.buttonsHeight + entryGap;
        }

        content->setSize (width, juce::jmax (y, viewport->getHeight()));

        // Whatever is in view is placed again at the new width.
        for (auto& entry : entries)
            placeComponents (entry);

        showEntriesInView();
    }

    void ProblemList::showEntriesInView()
    {
        // A screenful either side is made ahead, so that scrolling by the wheel or the keyboard finds
        // its entries there.
        const auto view = viewport->getViewArea();
        const auto top = view.getY() - view.getHeight(), bottom = view.getBottom() + view.getHeight();

        for (auto& entry : entries)
        {
            const auto entryBottom = entry.y + entry.height + entry.buttonsHeight;
            const auto inView = entryBottom >= top && entry.y <= bottom;

            if (inView && entry.label == nullptr)
            {
                makeComponents (entry);
            }
            else if (! inView && entry.label != nullptr)
            {
                // A button that has the keyboard stays, so that the focus is not lost as it scrolls.
                const auto focused = std::any_of (entry.buttons.begin(),
                                                  entry.buttons.end(),
                                                  [] (auto& button) { return button->hasKeyboardFocus (false); });

                if (! focused)
                {
                    entry.buttons.clear();
                    entry.label = nullptr;
                }
            }
        }
    }

    void ProblemList::makeComponents (Entry& entry)
    {
        auto words = std::make_unique<Words>();
        words->setText (entry.words, juce::dontSendNotification);
        words->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        words->onClick = [this, problem = entry.problem]
        {
            if (onProblemClicked != nullptr)
                onProblemClicked (problem);
        };
        entry.label = std::move (words);
        entry.label->setColour (juce::Label::textColourId,
                                entry.state == MapState::problem  ? MapColours::problem.brighter (0.3f)
                                : entry.state == MapState::notice ? MapColours::notice
                                                                  : MapColours::dimText);
        entry.label->setFont (fontHeight);
        entry.label->setJustificationType (juce::Justification::topLeft);
        entry.label->setMinimumHorizontalScale (1.0f);
        content->addAndMakeVisible (*entry.label);

        for (auto& action : entry.actions)
        {
            auto button = std::make_unique<juce::TextButton> (action.label);
            button->setLookAndFeel (buttonLook.get());
            button->setTooltip (action.label);
            const auto chosen = action;
            // The action maps the folder again, which makes the list anew: the button that was
            // pressed goes with it, so the action runs once its click is over.
            button->onClick = [this, chosen]
            {
                juce::MessageManager::callAsync (
                    [safe = juce::Component::SafePointer<ProblemList> (this), chosen]
                    {
                        if (safe != nullptr && safe->onAction != nullptr)
                            safe->onAction (chosen);
                    });
            };
            content->addAndMakeVisible (*button);

            if (onButtonMade != nullptr)
                onButtonMade (*button);

            entry.buttons.push_back (std::move (button));
        }

        placeComponents (entry);
    }

    juce::String ProblemList::getHeading() const
    {
        return numProblems > 0 ? "Problems (" + juce::String (numProblems) + "): no preset until they are settled"
                                     + (settledHere ? "" : " in the source")
               : entries.empty() ? juce::String ("No problems")
                                 : juce::String ("Notices");
    }

    int ProblemList::getHeadingHeight() const
    {
        // A heading wider than the list wraps onto a second line rather than being cut.
        const auto lines = getTextWidth (juce::Font (headingFontHeight), getHeading()) > getWidth() - 4 ? 2 : 1;
        return lines * headingLineHeight + 2;
    }

    void ProblemList::resized()
    {
        viewport->setBounds (getLocalBounds().withTrimmedTop (getHeadingHeight()));
        layOut();
    }

    void ProblemList::paint (juce::Graphics& g)
    {
        g.fillAll (MapColours::background);
        g.setColour (MapColours::text);
        g.setFont (headingFontHeight);
        g.drawFittedText (getHeading(),
                          getLocalBounds().removeFromTop (getHeadingHeight()).withTrimmedRight (4),
                          juce::Justification::centredLeft,
                          2,
                          1.0f);
    }
} // namespace sorvane
