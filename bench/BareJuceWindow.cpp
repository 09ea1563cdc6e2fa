// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for start-up figures: a framework application that shows one 600 x 300 window
// with a native title bar, drawing one line of text and nothing else. The text brings in what any
// window with words on it needs, the fonts among them, so that the figures compare like with like.

#include <juce_gui_basics/juce_gui_basics.h>

class OneLineOfText final : public juce::Component
{
public:
    OneLineOfText() { setSize (600, 300); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (15.0f, juce::Font::plain));
        g.drawText ("One line of text", getLocalBounds().reduced (20), juce::Justification::centredLeft, true);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneLineOfText)
};

class BareJuceWindowApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "BareJuceWindow"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> (
            getApplicationName(), juce::Colours::black, juce::DocumentWindow::allButtons, true);
        window->setUsingNativeTitleBar (true);
        window->setContentOwned (new OneLineOfText(), true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION (BareJuceWindowApplication)
