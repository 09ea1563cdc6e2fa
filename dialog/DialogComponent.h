#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shown in the folder label while no folder is chosen. */
extern const juce::String noFolderDefinedText;

/** The embedded logo PNG. */
extern const unsigned char logoPngData[];
extern const std::size_t logoPngDataSize;

/** The maker's web pages; all on one host, set when the program is built. */
juce::URL getMakerHomePageUrl();
juce::URL getDecentSamplerDownloadUrl();
juce::URL getLicenceAgreementUrl();

/** The help text shown by the Help button. */
extern const char* const helpText;

/** The generator dialog: choose a folder and a start note, then create the preset. */
class DialogComponent final : public juce::Component,
                              public juce::Button::Listener,
                              public juce::Slider::Listener
{
public:
    DialogComponent();
    ~DialogComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

private:
    // Lets the tests reach the logo, which nothing else may replace.
    friend struct DialogComponentTestAccess;

    void chooseFolder();
    void createPreset();

    juce::String presetTemplate;
    std::unique_ptr<juce::TextButton> btnBrowse;
    std::unique_ptr<juce::Slider> sliderStartKey;
    std::unique_ptr<juce::Label> labelStartKey;
    std::unique_ptr<juce::TextButton> btnCreate;
    std::unique_ptr<juce::HyperlinkButton> linkPromo;
    std::unique_ptr<juce::TextButton> btnHelp;
    std::unique_ptr<juce::HyperlinkButton> linkDownload;
    std::unique_ptr<juce::Label> labelFolder;
    std::unique_ptr<juce::TextButton> btnLicense;
    juce::Image logoImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogComponent)
};
