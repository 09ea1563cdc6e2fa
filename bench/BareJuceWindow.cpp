// The baseline for start-up figures: a framework application that shows one empty 600 x 300
// window with a native title bar, and nothing else.

#include <juce_gui_basics/juce_gui_basics.h>

class BareJuceWindowApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "BareJuceWindow"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> (getApplicationName(), juce::Colours::black, juce::DocumentWindow::allButtons, true);
        window->setUsingNativeTitleBar (true);
        auto* content = new juce::Component();
        content->setSize (600, 300);
        window->setContentOwned (content, true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION (BareJuceWindowApplication)
