// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/HeldKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The embedded logo PNG, generated at build time. */
extern const unsigned char logoPngData[];
extern const std::size_t logoPngDataSize;

namespace sorvane
{
    /** Shown in the folder label while no folder is chosen. */
    extern const juce::String noFolderDefinedText;

    /** The maker's web pages; all on one host, set when the program is built. */
    juce::URL getMakerHomePageUrl();
    juce::URL getDecentSamplerDownloadUrl();
    juce::URL getLicenceAgreementUrl();

    /** The help text shown by the Help button. */
    extern const char* const helpText;

    /** The generator dialog: choose a folder and a start note, then create the preset.

    It works from the keyboard too: the controls take the focus in the order of the work (Browse,
    the number box, Create, Help, License, then the two links), the focused one is outlined, and
    Return or space presses a focused button, once for each press however long the key
    is held. A folder dropped onto it is chosen as if browsed.
*/
    class DialogComponent final : public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::Slider::Listener,
                                  public juce::Label::Listener,
                                  public juce::FileDragAndDropTarget,
                                  public juce::FocusChangeListener
    {
    public:
        DialogComponent();
        ~DialogComponent() override;

        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress& key) override;
        void buttonClicked (juce::Button* button) override;
        void sliderValueChanged (juce::Slider* slider) override;
        void labelTextChanged (juce::Label* label) override;
        void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void filesDropped (const juce::StringArray& files, int x, int y) override;
        void globalFocusChanged (juce::Component* focusedComponent) override;

        /** The control that shows the keyboard focus: the dialog's child holding it, if any. */
        juce::Component* getFocusedControl() const;

    private:
        // Lets the tests reach the logo, which nothing else may replace.
        friend struct DialogComponentTestAccess;

        void chooseFolder();
        void createPreset();
        juce::File getPanelStartFolder() const;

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

        // Where the folder panel opens: the folder chosen last, kept even when a later Browse is
        // cancelled.
        juce::File lastChosenFolder;

        // One press of Return or space presses a control once, repeats and keys held over from a
        // box or the panel included.
        HeldKeyFilter heldKeys;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogComponent)
    };
} // namespace sorvane
