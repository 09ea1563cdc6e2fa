#include "WineCompatibility.h"
#include "dialog/DialogComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SorvaneApplication final : public juce::JUCEApplication
{
public:
    SorvaneApplication() = default;
    ~SorvaneApplication() override = default;

    const juce::String getApplicationName() override { return SORVANE_APP_NAME; }
    const juce::String getApplicationVersion() override { return SORVANE_APP_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Shows the tooltips that the dialog's controls carry.
        tooltipWindow = std::make_unique<juce::TooltipWindow>();
        wineRepaintFix = std::make_unique<WineRepaintFix>();
        mainWindow = std::make_unique<MainWindow> (getApplicationName());
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        wineRepaintFix = nullptr;
        tooltipWindow = nullptr;
    }

    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

    /** The program's one window, holding the dialog and taking its size from it. */
    class MainWindow final : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name)
            : DocumentWindow (name,
                              juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                              juce::DocumentWindow::allButtons,
                              true)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (new DialogComponent(), true);
            setResizable (true, true);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);
        }

        ~MainWindow() override = default;

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<WineRepaintFix> wineRepaintFix;
    std::unique_ptr<MainWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneApplication)
};

START_JUCE_APPLICATION (SorvaneApplication)
