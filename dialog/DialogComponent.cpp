// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogComponent.h"

#include "GeneratePreset.h"

#include "desktop/DroppedFolder.h"
#include "desktop/FolderPanel.h"
#include "desktop/MessageBoxes.h"
#include "desktop/PageLaunches.h"
#include "preset/PresetTemplate.h"

namespace sorvane
{
    const juce::String noFolderDefinedText ("(No folder defined)");

    const char* const helpText = "1. Browse to a folder containing a collection of audio files (WAV or AIF).\n\n"
                                 "2. Choose the note number where the first sample should be assigned.\n\n"
                                 "3. Click the Create button to generate the DS preset used by Decent Sampler.\n"
                                 "   The preset will be saved to the same folder where the audio files are located.\n\n"
                                 "4. Open Decent Sampler in Brimwell or any other plugin host.\n\n"
                                 "5. Click FILE in Decent Sampler and select the created .dspreset\n\n"
                                 "6. Enjoy!\n\n\n"
                                 "Brought to you by the developers of Brimwell.\n\n\n"
                                 "Decent Sampler is a separate plugin developed by decent|SAMPLES";

    static juce::URL makeMakerUrl (const char* path)
    {
        return juce::URL (juce::String ("https://") + SORVANE_WEB_HOST + path);
    }

    juce::URL getMakerHomePageUrl() { return makeMakerUrl (""); }
    juce::URL getDecentSamplerDownloadUrl() { return makeMakerUrl ("/decentsampler"); }
    juce::URL getLicenceAgreementUrl() { return makeMakerUrl ("/dslicenseagreement"); }

    static void styleLabel (juce::Label& label)
    {
        label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }

    static void setUpTextButton (juce::TextButton& button,
                                 const juce::String& tooltip,
                                 const juce::String& text,
                                 juce::Button::Listener* listener,
                                 juce::Rectangle<int> bounds)
    {
        button.setTooltip (tooltip);
        button.setButtonText (text);
        button.addListener (listener);
        button.setBounds (bounds);
    }

    //==============================================================================
    DialogComponent::DialogComponent() : presetTemplate (presetTemplateText)
    {
        btnBrowse = std::make_unique<juce::TextButton> ("btnBrowse");
        addAndMakeVisible (btnBrowse.get());
        setUpTextButton (
            *btnBrowse, TRANS ("Browse for folder containing wave files"), TRANS ("Browse"), this, { 8, 86, 128, 24 });

        sliderStartKey = std::make_unique<juce::Slider> ("sliderStartKey");
        addAndMakeVisible (sliderStartKey.get());
        sliderStartKey->setTooltip (TRANS ("Middle C is 60"));
        sliderStartKey->setRange (0.0, 127.0, 1.0);
        sliderStartKey->setSliderStyle (juce::Slider::IncDecButtons);
        sliderStartKey->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
        sliderStartKey->addListener (this);
        sliderStartKey->setBounds (8, 124, 128, 24);

        // The keyboard stops once at the number box, in its text; the step buttons are for the mouse.
        for (auto* child : sliderStartKey->getChildren())
        {
            if (auto* stepButton = dynamic_cast<juce::Button*> (child))
                stepButton->setWantsKeyboardFocus (false);
            else if (auto* numberText = dynamic_cast<juce::Label*> (child))
                numberText->addListener (this);
        }

        labelStartKey = std::make_unique<juce::Label> ("labelStartKey", TRANS ("Note number for first sample"));
        addAndMakeVisible (labelStartKey.get());
        styleLabel (*labelStartKey);

        btnCreate = std::make_unique<juce::TextButton> ("btnCreate");
        addAndMakeVisible (btnCreate.get());
        setUpTextButton (
            *btnCreate, TRANS ("Create Decent Sampler XML file"), TRANS ("Create"), this, { 8, 161, 128, 24 });

        const auto homePage = getMakerHomePageUrl();
        linkPromo = std::make_unique<juce::HyperlinkButton> (juce::String(), homePage);
        addAndMakeVisible (linkPromo.get());
        linkPromo->setTooltip (TRANS (homePage.toString (false)));
        linkPromo->setButtonText (juce::String());
        linkPromo->setColour (juce::HyperlinkButton::textColourId, juce::Colours::white);
        linkPromo->setBounds (8, 268, 480, 24);
        linkPromo->addListener (this);

        btnHelp = std::make_unique<juce::TextButton> ("btnHelp");
        addAndMakeVisible (btnHelp.get());
        setUpTextButton (*btnHelp, TRANS ("How to use this app"), TRANS ("Help"), this, { 504, 156, 80, 24 });

        const auto downloadPage = getDecentSamplerDownloadUrl();
        linkDownload = std::make_unique<juce::HyperlinkButton> (TRANS ("Download Decent Sampler"), downloadPage);
        addAndMakeVisible (linkDownload.get());
        linkDownload->setTooltip (TRANS (downloadPage.toString (false)));
        linkDownload->setButtonText (TRANS ("Download Decent Sampler"));
        linkDownload->setBounds (392, 123, 200, 24);
        linkDownload->addListener (this);

        labelFolder = std::make_unique<juce::Label> ("labelFolder");
        addAndMakeVisible (labelFolder.get());
        styleLabel (*labelFolder);

        btnLicense = std::make_unique<juce::TextButton> ("btnLicense");
        addAndMakeVisible (btnLicense.get());
        setUpTextButton (*btnLicense, TRANS ("View the EULA"), TRANS ("License"), this, { 400, 156, 80, 24 });

        // The cache is keyed by the data's address, so the PNG is decoded once however many dialogs
        // are made.
        logoImage = juce::ImageCache::getFromMemory (logoPngData, (int) logoPngDataSize);

        setSize (600, 300);

        sliderStartKey->setValue (60.0);
        labelFolder->setText (noFolderDefinedText, juce::dontSendNotification);

        // The keyboard follows the work, from Browse to the links; the first gets the focus whenever
        // the dialog, or a window holding it that does not want the focus itself, is given it.
        int focusOrder = 0;

        const std::initializer_list<juce::Component*> focusOrderControls { btnBrowse.get(),  sliderStartKey.get(),
                                                                           btnCreate.get(),  btnHelp.get(),
                                                                           btnLicense.get(), linkDownload.get(),
                                                                           linkPromo.get() };

        for (auto* control : focusOrderControls)
        {
            control->setExplicitFocusOrder (++focusOrder);

            // The number box's text takes Return for the value typed; every other stop is a button.
            if (control != sliderStartKey.get())
                control->addKeyListener (&heldKeys);
        }

        juce::Desktop::getInstance().addFocusChangeListener (this);
    }

    DialogComponent::~DialogComponent()
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);

        btnBrowse = nullptr;
        sliderStartKey = nullptr;
        labelStartKey = nullptr;
        btnCreate = nullptr;
        linkPromo = nullptr;
        btnHelp = nullptr;
        linkDownload = nullptr;
        labelFolder = nullptr;
        btnLicense = nullptr;
    }

    //==============================================================================
    void DialogComponent::paint (juce::Graphics& g)
    {
        const auto font = juce::Font (20.0f, juce::Font::plain).withTypefaceStyle ("Regular");

        const auto drawLine = [&] (const juce::String& text, juce::Colour colour, juce::Rectangle<float> area)
        {
            g.setColour (colour);
            g.setFont (font);
            g.drawText (text, area, juce::Justification::centredLeft, true);
        };

        g.fillAll (juce::Colours::black);

        drawLine (TRANS ("Sorvane"), juce::Colours::white, { 13.0f, 9.0f, 331.0f, 30.0f });
        drawLine (juce::translate (
                      juce::String (juce::CharPointer_UTF8 ("Copyright \xc2\xa9 2026 the developers of Brimwell"))),
                  juce::Colours::white,
                  { 13.0f, 235.0f, 443.0f, 30.0f });
        drawLine (juce::String (juce::CharPointer_UTF8 ("Try Brimwell\xc2\xae - The Live Performance Plugin Host")),
                  juce::Colour (0xff00c4ff),
                  { 13.0f, 265.0f, 523.0f, 30.0f });

        // Images are drawn with the current colour's opacity: opaque black keeps the logo opaque.
        g.setColour (juce::Colours::black);

        if (logoImage.isValid())
            g.drawImageWithin (logoImage, 359, 0, 249, 67, juce::RectanglePlacement::centred, false);
    }

    void DialogComponent::paintOverChildren (juce::Graphics& g)
    {
        // The framework's buttons and links do not show the keyboard focus: outline the one that has it.
        if (auto* control = getFocusedControl())
        {
            g.setColour (juce::Colour (0xff00c4ff));
            g.drawRect (control->getBounds().expanded (2), 2);
        }
    }

    void DialogComponent::resized()
    {
        // The layout is fixed: any other size is undone.
        setSize (600, 300);

        labelStartKey->setBounds (151, 124, proportionOfWidth (0.36f), 24);
        labelFolder->setBounds (151, 86, proportionOfWidth (0.7217f), 24);
    }

    bool DialogComponent::keyPressed (const juce::KeyPress& key)
    {
        // Buttons answer Return themselves; space presses them as it does elsewhere on the desktop.
        if (key == juce::KeyPress::spaceKey)
        {
            if (auto* button = dynamic_cast<juce::Button*> (getFocusedControl()))
            {
                button->triggerClick();
                return true;
            }
        }

        return false;
    }

    void DialogComponent::buttonClicked (juce::Button* button)
    {
        if (button == btnBrowse.get())
            chooseFolder();
        else if (button == btnCreate.get())
            createPreset();
        else if (button == btnHelp.get())
            showMessageBox (juce::AlertWindow::InfoIcon, helpText);
        else if (button == btnLicense.get())
            openPageInBrowser (getLicenceAgreementUrl());
        else if (button == linkPromo.get() || button == linkDownload.get())
            reapPageLaunches(); // the link has opened its page itself

        // A box or the panel may have had the keyboard meanwhile: a key still held from it is no new
        // press here.
        heldKeys.takeKeysHeldNow();

        // Where a box or the panel took the keyboard, it goes back to the button pressed. The links
        // open a page in another program, which may take the keyboard, and is left to have it.
        if (button == btnBrowse.get() || button == btnCreate.get() || button == btnHelp.get())
            giveKeyboardBackAfterBox (*this, button);
    }

    void DialogComponent::sliderValueChanged (juce::Slider*) {}

    void DialogComponent::labelTextChanged (juce::Label*) {}

    void DialogComponent::editorHidden (juce::Label* label, juce::TextEditor& editor)
    {
        // Return or Escape ends the typing with the editor still focused, and the editor goes with
        // the focus, so that Tab would do nothing: the number box takes it back, outlined, and Tab
        // goes on from there. Taken directly, not by Tab, the focus opens no new editor. An editor
        // hidden because the focus went elsewhere (Tab, a click) leaves the focus where it went.
        if (label->getParentComponent() == sliderStartKey.get() && editor.hasKeyboardFocus (true) && label->isShowing())
            label->grabKeyboardFocus();
    }

    bool DialogComponent::isInterestedInFileDrag (const juce::StringArray& files)
    {
        // Which entry a single path means is worked out on the drop: it may need the folder listed.
        return files.size() == 1;
    }

    void DialogComponent::filesDropped (const juce::StringArray& files, int, int)
    {
        const auto dropped = resolveDroppedFolder (files);

        if (dropped.kind == DroppedFolder::Kind::folder)
        {
            labelFolder->setText (dropped.folder.getFullPathName(), juce::dontSendNotification);
            lastChosenFolder = dropped.folder;
        }
        else if (dropped.kind == DroppedFolder::Kind::ambiguous)
        {
            showMessageBox (
                juce::AlertWindow::WarningIcon,
                "More than one folder is named " + dropped.folder.getFullPathName()
                    + " apart from spaces at the end, and a drop cannot tell them apart. Please choose the folder with Browse.");
            heldKeys.takeKeysHeldNow();
        }
    }

    void DialogComponent::globalFocusChanged (juce::Component*) { repaint(); }

    juce::Component* DialogComponent::getFocusedControl() const
    {
        for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
            if (c->getParentComponent() == this)
                return c;

        return nullptr;
    }

    juce::File DialogComponent::getPanelStartFolder() const { return getFolderPanelStart (lastChosenFolder); }

    static std::optional<juce::File> browseWithFrameworkChooser (const juce::File& startFolder)
    {
        hideTooltips();
        juce::FileChooser chooser ("Open Folder", startFolder, juce::String(), true, false, nullptr);

        if (chooser.browseForDirectory())
            return chooser.getResult();

        return std::nullopt;
    }

    void DialogComponent::chooseFolder()
    {
        const auto startFolder = getPanelStartFolder();

        const auto chosen = [&]
        {
            // The panel the framework would show, run here so that its answer is taken exactly.
            if (std::optional<juce::File> answer; runDesktopFolderPanel ("Open Folder", startFolder, *this, answer))
                return answer;

            return browseWithFrameworkChooser (startFolder);
        }();

        if (chosen.has_value())
        {
            labelFolder->setText (chosen->getFullPathName(), juce::dontSendNotification);
            lastChosenFolder = *chosen;
        }
        else
        {
            labelFolder->setText (noFolderDefinedText, juce::dontSendNotification);
        }
    }

    void DialogComponent::createPreset()
    {
        if (labelFolder->getText() == noFolderDefinedText)
        {
            showMessageBox (juce::AlertWindow::WarningIcon, "Please browse to a folder containing audio files");
            return;
        }

        generatePreset (juce::File (labelFolder->getText()), (int) sliderStartKey->getValue(), presetTemplate);
    }
} // namespace sorvane
