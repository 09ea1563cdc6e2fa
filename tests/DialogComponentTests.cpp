// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalBoxWatcher.h"
#include "TestHelpers.h"

#include "desktop/HeldKeys.h"
#include "dialog/DialogComponent.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
#include <windows.h>
#endif

using namespace sorvane;

namespace sorvane
{
    struct DialogComponentTestAccess
    {
        static void setLogo (DialogComponent& dialog, const juce::Image& image) { dialog.logoImage = image; }
        static const juce::Image& getLogo (const DialogComponent& dialog) { return dialog.logoImage; }
    };
} // namespace sorvane

namespace
{
    template <typename ComponentType>
    ComponentType* findChild (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (child->getName() == name)
                if (auto* typed = dynamic_cast<ComponentType*> (child))
                    return typed;

        return nullptr;
    }

    template <typename ComponentType>
    ComponentType* findChildOfType (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* typed = dynamic_cast<ComponentType*> (child))
                return typed;

        return nullptr;
    }

    void click (juce::Button& button)
    {
        // As a mouse click does: the listeners run synchronously.
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

#if JUCE_LINUX
    /** Sets the environment the folder-panel stub reads; restored when the test ends. */
    struct ScopedPanelChoice
    {
        explicit ScopedPanelChoice (const juce::String& folder, const char* delaySeconds = nullptr)
        {
            setenv ("SORVANE_TEST_PANEL_CHOICE", folder.toRawUTF8(), 1);
            setenv ("SORVANE_TEST_PANEL_LOG", log.getFullPathName().toRawUTF8(), 1);

            if (delaySeconds != nullptr)
                setenv ("SORVANE_TEST_PANEL_DELAY", delaySeconds, 1);
        }

        ~ScopedPanelChoice()
        {
            unsetenv ("SORVANE_TEST_PANEL_CHOICE");
            unsetenv ("SORVANE_TEST_PANEL_LOG");
            unsetenv ("SORVANE_TEST_PANEL_DELAY");
        }

        /** The arguments the panel was started with. */
        juce::StringArray getArguments() const
        {
            juce::StringArray arguments;
            arguments.addLines (log.loadFileAsString());
            arguments.removeEmptyStrings();
            return arguments;
        }

        ScopedTempFolder logFolder;
        juce::File log { logFolder.get().getChildFile ("panel.log") };
    };

    /** Points HOME somewhere else until the test ends. */
    struct ScopedHome
    {
        explicit ScopedHome (const juce::File& home) { setenv ("HOME", home.getFullPathName().toRawUTF8(), 1); }

        ~ScopedHome() { setenv ("HOME", oldHome.toRawUTF8(), 1); }

        juce::String oldHome { juce::SystemStats::getEnvironmentVariable ("HOME", {}) };
    };
#endif

    /** Shows a dialog in a window of its own that has the keyboard, as the program's window does,
        and takes the window away again when the test ends.
    */
    class ScopedDialogWindow
    {
    public:
        explicit ScopedDialogWindow (DialogComponent& dialog) : window ("Sorvane test", juce::Colours::black, 0, true)
        {
            window.setWantsKeyboardFocus (false);
            window.setUsingNativeTitleBar (true);
            window.setContentNonOwned (&dialog, true);
            window.setVisible (true);

            // The window can take the focus only once the display has mapped it.
            for (int i = 0; i < 200 && ! hasKeyboard(); ++i)
            {
                if (i % 25 == 0)
                    window.toFront (true);

                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }

            dialog.grabKeyboardFocus();
        }

        ~ScopedDialogWindow() { window.clearContentComponent(); }

        bool hasKeyboard() const
        {
            return window.getPeer() != nullptr && window.getPeer()->isFocused() && window.hasKeyboardFocus (true);
        }

        /** What a failing test saw of the keyboard: whether the window's peer had it, and which
            component held the focus.
        */
        juce::String describeKeyboard() const
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            juce::String focusedName = "nothing";

            if (focused != nullptr)
                focusedName =
                    focused->getName().isNotEmpty() ? "'" + focused->getName() + "'" : "a component without a name";

            if (focused != nullptr && focused->getParentComponent() != nullptr)
                focusedName << " in '" << focused->getParentComponent()->getName() << "'";

            return juce::String ("window peer ")
                   + (window.getPeer() == nullptr     ? "missing"
                      : window.getPeer()->isFocused() ? "focused"
                                                      : "not focused")
                   + ", focus on " + focusedName;
        }

        /** Delivers a key press as the display would, and lets what it started run. */
        void press (const juce::KeyPress& key)
        {
            window.getPeer()->handleKeyPress (key);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

    private:
        juce::DocumentWindow window;
    };

    const juce::KeyPress tabKey (juce::KeyPress::tabKey);
    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    const juce::KeyPress spaceKey (juce::KeyPress::spaceKey, {}, ' ');

    class DialogTest : public ::testing::Test
    {
    protected:
#if JUCE_LINUX
        // The opener and panel stubs come first on PATH before any chooser is made, so that the
        // framework finds the stub panel rather than opening its own modal chooser.
        ScopedStubbedOpener opener;
#endif
        DialogComponent dialog;

        juce::Label& label (const char* name) { return *findChild<juce::Label> (dialog, name); }
        juce::TextButton& button (const char* name) { return *findChild<juce::TextButton> (dialog, name); }
        juce::Slider& slider() { return *findChild<juce::Slider> (dialog, "sliderStartKey"); }

        std::vector<ModalBoxWatcher::Box> clickAndWatch (juce::Button& b)
        {
            ModalBoxWatcher watcher;
            click (b);
            return watcher.getBoxes();
        }
    };

    int countPixels (const juce::Image& image,
                     juce::Rectangle<int> area,
                     const std::function<bool (juce::Colour)>& matches)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (matches (image.getPixelAt (x, y)))
                    ++count;

        return count;
    }

    bool isBlack (juce::Colour c) { return c.getARGB() == 0xff000000; }
} // namespace

TEST_F (DialogTest, HasItsNineControlsInOrderWithTheirSettings)
{
    EXPECT_EQ (dialog.getWidth(), 600);
    EXPECT_EQ (dialog.getHeight(), 300);
    ASSERT_EQ (dialog.getNumChildComponents(), 9);

    struct Expected
    {
        const char* name;
        const char* text;
        const char* tooltip;
        juce::Rectangle<int> bounds;
    };

    const Expected buttons[] = {
        { "btnBrowse", "Browse", "Browse for folder containing wave files", { 8, 86, 128, 24 } },
        { "btnCreate", "Create", "Create Decent Sampler XML file", { 8, 161, 128, 24 } },
        { "btnHelp", "Help", "How to use this app", { 504, 156, 80, 24 } },
        { "btnLicense", "License", "View the EULA", { 400, 156, 80, 24 } },
    };

    for (auto& e : buttons)
    {
        auto* b = findChild<juce::TextButton> (dialog, e.name);
        ASSERT_NE (b, nullptr) << e.name;
        EXPECT_EQ (b->getButtonText(), e.text);
        EXPECT_EQ (b->getTooltip(), e.tooltip);
        EXPECT_EQ (b->getBounds(), e.bounds) << e.name;
        EXPECT_TRUE (b->isVisible());
    }

    juce::StringArray order;

    for (auto* child : dialog.getChildren())
        order.add (child->getName());

    EXPECT_EQ (order,
               juce::StringArray ({ "btnBrowse",
                                    "sliderStartKey",
                                    "labelStartKey",
                                    "btnCreate",
                                    "",
                                    "btnHelp",
                                    "Download Decent Sampler",
                                    "labelFolder",
                                    "btnLicense" }));

    EXPECT_EQ (label ("labelFolder").getText(), "(No folder defined)");
    EXPECT_EQ (label ("labelFolder").getBounds(), juce::Rectangle<int> (151, 86, 433, 24));
    EXPECT_EQ (label ("labelStartKey").getText(), "Note number for first sample");
    EXPECT_EQ (label ("labelStartKey").getBounds(), juce::Rectangle<int> (151, 124, 216, 24));

    for (auto* name : { "labelFolder", "labelStartKey" })
    {
        auto& l = label (name);
        EXPECT_FLOAT_EQ (l.getFont().getHeight(), 15.0f);
        EXPECT_EQ (l.getFont().getTypefaceStyle(), "Regular");
        EXPECT_EQ (l.getJustificationType(), juce::Justification::centredLeft);
        EXPECT_FALSE (l.isEditableOnSingleClick());
        EXPECT_FALSE (l.isEditableOnDoubleClick());
        EXPECT_FALSE (l.doesLossOfFocusDiscardChanges());
        EXPECT_EQ (l.findColour (juce::TextEditor::textColourId).getARGB(), 0xff000000u);
        EXPECT_EQ (l.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0x00000000u);
    }

    auto& s = slider();
    EXPECT_EQ (s.getValue(), 60.0);
    EXPECT_EQ (s.getMinimum(), 0.0);
    EXPECT_EQ (s.getMaximum(), 127.0);
    EXPECT_EQ (s.getInterval(), 1.0);
    EXPECT_EQ (s.getSliderStyle(), juce::Slider::IncDecButtons);
    EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_TRUE (s.isTextBoxEditable());
    EXPECT_EQ (s.getTextBoxWidth(), 80);
    EXPECT_EQ (s.getTextBoxHeight(), 20);
    EXPECT_EQ (s.getTextFromValue (s.getValue()), "60");
    EXPECT_EQ (s.getTooltip(), "Middle C is 60");
    EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (8, 124, 128, 24));
}

TEST_F (DialogTest, LinksPointAtTheMakersPages)
{
    auto* promo = findChild<juce::HyperlinkButton> (dialog, "");
    auto* download = findChild<juce::HyperlinkButton> (dialog, "Download Decent Sampler");
    ASSERT_NE (promo, nullptr);
    ASSERT_NE (download, nullptr);

    const auto home = promo->getURL().toString (false);
    EXPECT_TRUE (home.startsWith ("https://"));
    EXPECT_FALSE (home.fromFirstOccurrenceOf ("https://", false, false).containsAnyOf ("/?#@:"));
    EXPECT_EQ (download->getURL().toString (false), home + "/decentsampler");
    EXPECT_EQ (getLicenceAgreementUrl().toString (false), home + "/dslicenseagreement");

    EXPECT_EQ (promo->getButtonText(), "");
    EXPECT_EQ (promo->getTooltip(), home);
    EXPECT_EQ (promo->findColour (juce::HyperlinkButton::textColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (promo->getBounds(), juce::Rectangle<int> (8, 268, 480, 24));

    EXPECT_EQ (download->getButtonText(), "Download Decent Sampler");
    EXPECT_EQ (download->getTooltip(), home + "/decentsampler");
    EXPECT_FALSE (download->isColourSpecified (juce::HyperlinkButton::textColourId));
    EXPECT_EQ (download->getBounds(), juce::Rectangle<int> (392, 123, 200, 24));
}

#if JUCE_LINUX
namespace
{
    /** The children of this process that have ended and not been waited for. */
    int countZombieChildren()
    {
        int zombies = 0;

        for (const auto& entry :
             juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});

            if (fields.size() > 2 && fields[1] == "Z" && fields[2].getIntValue() == (int) getpid())
                ++zombies;
        }

        return zombies;
    }
} // namespace

TEST_F (DialogTest, OpeningPagesLeavesNoFinishedProcessBehind)
{
    auto* promo = findChild<juce::HyperlinkButton> (dialog, "");
    auto* download = findChild<juce::HyperlinkButton> (dialog, "Download Decent Sampler");
    ASSERT_NE (promo, nullptr);
    ASSERT_NE (download, nullptr);

    for (int i = 0; i < 50; ++i)
        click (i % 3 == 0 ? *promo : i % 3 == 1 ? static_cast<juce::Button&> (*download) : button ("btnLicense"));

    // The stand-in opener has run for the pages; each process it ran in is waited for as it ends.
    bool opened = false;
    opener.waitForArguments (opened);
    EXPECT_TRUE (opened);

    int zombies = countZombieChildren();

    for (int i = 0; i < 100 && zombies > 0; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        zombies = countZombieChildren();
    }

    EXPECT_EQ (zombies, 0) << "finished processes left after 50 pages were opened";
}
#endif

TEST_F (DialogTest, ReturnsToItsFixedSize)
{
    for (auto size : { juce::Point<int> (800, 400), juce::Point<int> (300, 100), juce::Point<int> (600, 301) })
    {
        dialog.setSize (size.x, size.y);
        EXPECT_EQ (dialog.getWidth(), 600);
        EXPECT_EQ (dialog.getHeight(), 300);
        EXPECT_EQ (label ("labelStartKey").getWidth(), 216);
        EXPECT_EQ (label ("labelFolder").getWidth(), 433);
        EXPECT_EQ (button ("btnHelp").getBounds(), juce::Rectangle<int> (504, 156, 80, 24));
    }
}

TEST_F (DialogTest, NumberBoxKeepsWholeNotesInRange)
{
    auto& s = slider();
    auto* valueBox = findChildOfType<juce::Label> (s);
    ASSERT_NE (valueBox, nullptr);

    const std::pair<const char*, double> typed[] = {
        { "200", 127.0 }, { "-5", 0.0 }, { "60.6", 61.0 }, { "0", 0.0 }, { "127", 127.0 }
    };

    for (auto& [text, expected] : typed)
    {
        valueBox->setText (text, juce::sendNotificationSync);
        EXPECT_EQ (s.getValue(), expected) << text;
    }

    juce::TextButton* increment = nullptr;

    for (auto* child : s.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "+")
            increment = b;

    ASSERT_NE (increment, nullptr);
    s.setValue (126.0, juce::sendNotificationSync);
    click (*increment);
    EXPECT_EQ (s.getValue(), 127.0);
    click (*increment);
    EXPECT_EQ (s.getValue(), 127.0);
    EXPECT_EQ (label ("labelFolder").getText(), "(No folder defined)");
}

TEST_F (DialogTest, CreateWithoutAFolderOnlyWarns)
{
    const auto boxes = clickAndWatch (button ("btnCreate"));

    ASSERT_EQ (boxes.size(), (size_t) 1) << "the generator would have shown a box of its own";
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (boxes[0].title, "Sorvane");
    EXPECT_EQ (boxes[0].message, "Please browse to a folder containing audio files");
    EXPECT_EQ (boxes[0].buttons, juce::StringArray ("OK"));
#if JUCE_LINUX
    EXPECT_FALSE (opener.hasRun());
#endif
}

#if JUCE_WINDOWS
// A Return held while the program was busy: its press, a repeat and its release all wait in the
// queue by the time the program reads the press. The repeat was made while the key was held, and
// presses nothing, however late it is read; a key that another program posts still presses.
TEST (HeldKeysOnWindows, ARepeatReadAfterTheKeyCameUpPressesNothing)
{
    struct Counter final : public juce::Component
    {
        bool keyPressed (const juce::KeyPress& key) override
        {
            presses += key.getKeyCode() == juce::KeyPress::returnKey ? 1 : 0;
            return true;
        }

        int presses = 0;
    };

    Counter counter;
    HeldKeyFilter heldKeys;
    counter.addKeyListener (&heldKeys);
    counter.setWantsKeyboardFocus (true);
    counter.setSize (200, 100);
    counter.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    counter.setVisible (true);

    for (int i = 0; i < 200 && ! (counter.getPeer()->isFocused() && counter.hasKeyboardFocus (false)); ++i)
    {
        if (i % 25 == 0)
        {
            counter.toFront (true);
            counter.grabKeyboardFocus();
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    ASSERT_TRUE (counter.hasKeyboardFocus (false)) << "the window never got the keyboard";

    INPUT inputs[3] {};

    for (auto& input : inputs)
    {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_RETURN;
        input.ki.wScan = (WORD)::MapVirtualKeyW (VK_RETURN, MAPVK_VK_TO_VSC);
    }

    inputs[2].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ (::SendInput (3, inputs, sizeof (INPUT)), 3u) << "SendInput failed: error " << ::GetLastError();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    EXPECT_EQ (counter.presses, 1) << "a press, a repeat and a release from the keyboard, read after the release";

    // Posted as another program posts them (the window's own translation adds the character),
    // twice: two presses.
    auto* window = (HWND) counter.getPeer()->getNativeHandle();

    for (int i = 0; i < 2; ++i)
    {
        ::PostMessageW (window, WM_KEYDOWN, VK_RETURN, 1);
        ::PostMessageW (window, WM_KEYUP, VK_RETURN, 0xc0000001);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }

    EXPECT_EQ (counter.presses, 3) << "two presses posted by another program";
}
#endif

// Through the stand-ins for zenity and xdg-open, which only Linux uses.
#if JUCE_LINUX
TEST_F (DialogTest, BrowseChoosesAndCancelForgets)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("My Samples");

    {
        ScopedPanelChoice choice (folder.getFullPathName());
        EXPECT_TRUE (clickAndWatch (button ("btnBrowse")).empty());
        EXPECT_EQ (label ("labelFolder").getText(), folder.getFullPathName());

        juce::StringArray panelArguments;
        panelArguments.addLines (choice.log.loadFileAsString());
        EXPECT_TRUE (panelArguments.contains ("--directory"));
        EXPECT_TRUE (panelArguments.contains ("--title=Open Folder"));
    }

    {
        ScopedPanelChoice cancel ({});
        click (button ("btnBrowse"));
        EXPECT_EQ (label ("labelFolder").getText(), "(No folder defined)");
    }

    const auto boxes = clickAndWatch (button ("btnCreate"));
    ASSERT_EQ (boxes.size(), (size_t) 1);
    EXPECT_EQ (boxes[0].message, "Please browse to a folder containing audio files");
}
#endif

// Through the stand-ins for zenity and xdg-open, which only Linux uses.
#if JUCE_LINUX
TEST_F (DialogTest, CreatePassesTheFolderAndTheNoteOn)
{
    for (auto note : { 0, 127 })
    {
        ScopedTempFolder temp;
        const auto folder = temp.makeFolder ("Kit");
        createFiles (folder, { "b.wav", "a.wav" });

        {
            ScopedPanelChoice choice (folder.getFullPathName());
            click (button ("btnBrowse"));
        }

        slider().setValue (note, juce::sendNotificationSync);
        const auto boxes = clickAndWatch (button ("btnCreate"));

        ASSERT_EQ (boxes.size(), (size_t) 1);
        EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (boxes[0].message, note == 0 ? "Created preset with 2 samples." : "Created preset with 1 samples.");

        auto root = juce::XmlDocument::parse (folder.getChildFile ("Kit.dspreset"));
        ASSERT_NE (root, nullptr);
        auto* first = root->getChildByName ("groups")->getChildByName ("group")->getChildElement (0);
        EXPECT_EQ (first->getIntAttribute ("rootNote"), note);
        EXPECT_EQ (first->getStringAttribute ("path"), "a.wav");

        bool ok = false;
        EXPECT_EQ (opener.waitForArguments (ok), std::vector<std::string> { folder.getFullPathName().toStdString() });
        opener.getLogFile().deleteFile();

        EXPECT_EQ (label ("labelFolder").getText(), folder.getFullPathName());
        EXPECT_EQ (slider().getValue(), note);
    }
}
#endif

TEST_F (DialogTest, HelpShowsTheUsageText)
{
    const auto boxes = clickAndWatch (button ("btnHelp"));
    ASSERT_EQ (boxes.size(), (size_t) 1);
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (boxes[0].title, "Sorvane");
    EXPECT_EQ (boxes[0].buttons, juce::StringArray ("OK"));
    EXPECT_EQ (boxes[0].message,
               "1. Browse to a folder containing a collection of audio files (WAV or AIF).\n\n"
               "2. Choose the note number where the first sample should be assigned.\n\n"
               "3. Click the Create button to generate the DS preset used by Decent Sampler.\n"
               "   The preset will be saved to the same folder where the audio files are located.\n\n"
               "4. Open Decent Sampler in Brimwell or any other plugin host.\n\n"
               "5. Click FILE in Decent Sampler and select the created .dspreset\n\n"
               "6. Enjoy!\n\n\n"
               "Brought to you by the developers of Brimwell.\n\n\n"
               "Decent Sampler is a separate plugin developed by decent|SAMPLES");
}

TEST_F (DialogTest, PaintsBackgroundTextsAndLogo)
{
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), 600);

    EXPECT_TRUE (isBlack (image.getPixelAt (2, 2)));
    EXPECT_TRUE (isBlack (image.getPixelAt (300, 220)));
    EXPECT_TRUE (isBlack (image.getPixelAt (597, 297)));

    const auto isWhite = [] (juce::Colour c) { return c.getARGB() == 0xffffffff; };
    EXPECT_GT (countPixels (image, { 13, 9, 331, 30 }, isWhite), 50) << "heading";
    EXPECT_GT (countPixels (image, { 13, 235, 443, 30 }, isWhite), 200) << "copyright notice";
    EXPECT_GT (countPixels (image, { 13, 265, 523, 30 }, [] (juce::Colour c) { return c.getARGB() == 0xff00c4ff; }),
               200)
        << "promotional line";

    // Text stays on its line: nothing below the heading's rectangle or right of its text.
    EXPECT_EQ (countPixels (image, { 13, 40, 130, 40 }, [] (juce::Colour c) { return ! isBlack (c); }), 0);

    const juce::Rectangle<int> logoArea (359, 0, 241, 67);
    const auto notBlack = [] (juce::Colour c) { return ! isBlack (c); };
    EXPECT_GT (countPixels (image, logoArea, notBlack), 1000) << "logo";
    EXPECT_EQ (countPixels (image, { 345, 0, 19, 67 }, notBlack), 0) << "the logo starts at about x 365";
    EXPECT_EQ (countPixels (image, { 359, 68, 241, 15 }, notBlack), 0) << "the logo ends at y 67";

    ASSERT_TRUE (DialogComponentTestAccess::getLogo (dialog).isValid());
    EXPECT_EQ (DialogComponentTestAccess::getLogo (dialog).getWidth(), 586);
    EXPECT_EQ (DialogComponentTestAccess::getLogo (dialog).getHeight(), 166);

    DialogComponentTestAccess::setLogo (dialog, {});
    const auto withoutLogo = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (countPixels (withoutLogo, { 359, 0, 241, 67 }, notBlack), 0);
    EXPECT_GT (countPixels (withoutLogo, { 13, 9, 331, 30 }, isWhite), 50) << "texts are still drawn";
}

TEST_F (DialogTest, LogoIsDecodedOnceForAllDialogs)
{
    DialogComponent second;
    EXPECT_EQ (DialogComponentTestAccess::getLogo (second).getPixelData(),
               DialogComponentTestAccess::getLogo (dialog).getPixelData());
}

TEST (Fonts, DefaultSansSerifResolvesToARealFont)
{
    EXPECT_FALSE (juce::Font::findAllTypefaceNames().isEmpty()) << "no font found: install fonts-dejavu-core";

    const juce::Font font (20.0f, juce::Font::plain);
    auto typeface = font.getTypefacePtr();
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().isNotEmpty());
    EXPECT_GT (font.getStringWidthFloat ("Sorvane"), 40.0f);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "S", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    EXPECT_FALSE (outline.isEmpty()) << "the glyphs have no outlines";
}

// Through the stand-ins for zenity and xdg-open, which only Linux uses.
#if JUCE_LINUX
TEST_F (DialogTest, CreateAfterTheFolderWentAwayFindsNothing)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Kit");
    createFiles (folder, { "a.wav" });

    {
        ScopedPanelChoice choice (folder.getFullPathName());
        click (button ("btnBrowse"));
    }

    ASSERT_TRUE (folder.moveFileTo (temp.get().getChildFile ("Kit moved")));
    auto boxes = clickAndWatch (button ("btnCreate"));
    ASSERT_EQ (boxes.size(), (size_t) 1);
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (boxes[0].message, "No audio files (WAV or AIF) found in this folder.");

    ASSERT_TRUE (folder.replaceWithText ("not a folder any more\n"));
    boxes = clickAndWatch (button ("btnCreate"));
    ASSERT_EQ (boxes.size(), (size_t) 1);
    EXPECT_EQ (boxes[0].message, "No audio files (WAV or AIF) found in this folder.");

    bool opened = true;
    opener.waitForArguments (opened, 500);
    EXPECT_FALSE (opened);
    EXPECT_EQ (readBytes (folder), "not a folder any more\r\n");
    EXPECT_EQ (listFolder (temp.get().getChildFile ("Kit moved")), juce::StringArray ("a.wav"));
}
#endif

// Without zenity or kdialog the framework opens its own chooser; Browse must work with it too.
#if JUCE_LINUX
TEST (FrameworkChooser, BrowseWorksWithoutANativePanel)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Drums");
    const auto emptyBin = temp.makeFolder ("bin");

    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", emptyBin.getFullPathName().toRawUTF8(), 1);

    DialogComponent dialog;
    auto& browse = *findChild<juce::TextButton> (dialog, "btnBrowse");
    auto& labelFolder = *findChild<juce::Label> (dialog, "labelFolder");

    // Answers the framework's chooser: opens the folder in it and confirms (what its action button
    // does once the folder is shown), or cancels.
    struct ChooserDriver final : private juce::Timer
    {
        explicit ChooserDriver (const juce::File& target) : choice (target) { startTimer (20); }
        ~ChooserDriver() override { stopTimer(); }

        void timerCallback() override
        {
            auto* box = dynamic_cast<juce::FileChooserDialogBox*> (
                juce::ModalComponentManager::getInstance()->getModalComponent (0));

            if (box == nullptr)
                return;

            sawChooser = true;
            std::function<juce::Component*(juce::Component&)> findBrowser = [&] (juce::Component& c) -> juce::Component*
            {
                for (auto* child : c.getChildren())
                {
                    if (dynamic_cast<juce::FileBrowserComponent*> (child) != nullptr)
                        return child;

                    if (auto* found = findBrowser (*child))
                        return found;
                }

                return nullptr;
            };

            if (choice != juce::File())
                if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (findBrowser (*box)))
                    browser->setRoot (choice);

            box->exitModalState (choice != juce::File() ? 1 : 0);
            stopTimer();
        }

        juce::File choice;
        bool sawChooser = false;
    };

    {
        ChooserDriver driver (folder);
        click (browse);
        EXPECT_TRUE (driver.sawChooser);
        EXPECT_EQ (labelFolder.getText(), folder.getFullPathName());
    }

    {
        ChooserDriver driver ({});
        click (browse);
        EXPECT_TRUE (driver.sawChooser);
        EXPECT_EQ (labelFolder.getText(), "(No folder defined)");
    }

    setenv ("PATH", oldPath.toRawUTF8(), 1);
}
#endif

TEST_F (DialogTest, KeyboardFollowsTheWorkFromBrowseToTheLinks)
{
    ScopedDialogWindow window (dialog);
    ASSERT_TRUE (window.hasKeyboard()) << window.describeKeyboard();

    const auto focusedName = [&]
    { return dialog.getFocusedControl() != nullptr ? dialog.getFocusedControl()->getName() : juce::String ("(none)"); };

    EXPECT_EQ (focusedName(), "btnBrowse");
    juce::StringArray forwards;

    for (int i = 0; i < 7; ++i)
    {
        window.press (tabKey);
        forwards.add (focusedName());
    }

    EXPECT_EQ (
        forwards,
        juce::StringArray (
            { "sliderStartKey", "btnCreate", "btnHelp", "btnLicense", "Download Decent Sampler", "", "btnBrowse" }));

    window.press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (focusedName(), "") << "Shift+Tab goes back from Browse to the last link";

    // In the number box the keyboard edits the number.
    window.press (tabKey);
    window.press (tabKey);
    ASSERT_EQ (focusedName(), "sliderStartKey");
    ASSERT_NE (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()), nullptr);

    window.press (juce::KeyPress ('4', {}, '4'));
    window.press (juce::KeyPress ('2', {}, '2'));

    window.press (returnKey);
    EXPECT_EQ (slider().getValue(), 42.0);

    // The number box keeps the focus once the typing ends, so Tab goes on from there: after
    // Return and after Escape alike.
    EXPECT_EQ (focusedName(), "sliderStartKey") << "after Return";
    window.press (tabKey);
    EXPECT_EQ (focusedName(), "btnCreate") << "Tab after Return";

    window.press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_NE (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()), nullptr);
    window.press (juce::KeyPress ('7', {}, '7'));
    window.press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (slider().getValue(), 42.0) << "Escape keeps the number that was there";
    EXPECT_EQ (focusedName(), "sliderStartKey") << "after Escape";
    window.press (tabKey);
    EXPECT_EQ (focusedName(), "btnCreate") << "Tab after Escape";

    // Leaving the text by Tab leaves the focus where Tab took it.
    window.press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    window.press (juce::KeyPress ('5', {}, '5'));
    window.press (tabKey);
    EXPECT_EQ (focusedName(), "btnCreate") << "Tab out of the typing";
}

TEST_F (DialogTest, FocusedControlIsOutlined)
{
    ScopedDialogWindow window (dialog);

    const auto ringPixels = [&] (juce::Component& control)
    {
        const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
        const auto ring = control.getBounds().expanded (2);
        const auto isMark = [] (juce::Colour c) { return c.getARGB() == 0xff00c4ff; };
        return countPixels (image, ring, isMark) - countPixels (image, ring.reduced (2), isMark);
    };

    auto& browse = button ("btnBrowse");
    auto& create = button ("btnCreate");
    const auto fullRing = 132 * 28 - 128 * 24; // two pixels wide around a 128 x 24 button
    EXPECT_EQ (ringPixels (browse), fullRing);
    EXPECT_EQ (ringPixels (create), 0);

    window.press (tabKey);
    window.press (tabKey);
    EXPECT_EQ (ringPixels (browse), 0);
    EXPECT_EQ (ringPixels (create), fullRing);
}

TEST_F (DialogTest, ReturnAndSpacePressTheFocusedButton)
{
    ScopedDialogWindow window (dialog);
    ASSERT_TRUE (window.hasKeyboard()) << window.describeKeyboard();

    const auto pressAndWatch = [&] (const juce::KeyPress& key)
    {
        ModalBoxWatcher watcher;
        window.press (key);
        return watcher.getBoxes();
    };

    window.press (tabKey);
    window.press (tabKey);
    ASSERT_EQ (dialog.getFocusedControl(), &button ("btnCreate")) << window.describeKeyboard();

    // A closed box takes the keyboard with it, and the window does not wait for a window manager
    // to hand it back (on Linux these tests have none): the button pressed has it again at once,
    // and presses again.
    for (auto& key : { returnKey, spaceKey })
    {
        const auto boxes = pressAndWatch (key);
        ASSERT_EQ (boxes.size(), (size_t) 1) << key.getTextDescription() << "; " << window.describeKeyboard();
        EXPECT_EQ (boxes[0].message, "Please browse to a folder containing audio files");
        EXPECT_EQ (dialog.getFocusedControl(), &button ("btnCreate")) << "after the box, " << window.describeKeyboard();
    }

    button ("btnHelp").grabKeyboardFocus();
    const auto boxes = pressAndWatch (spaceKey);
    ASSERT_EQ (boxes.size(), (size_t) 1);
    EXPECT_EQ (boxes[0].message, juce::String (helpText));
    EXPECT_EQ (dialog.getFocusedControl(), &button ("btnHelp")) << "after the box, " << window.describeKeyboard();

    // A space typed into the number box is text, not a press of anything.
    button ("btnCreate").grabKeyboardFocus();
    window.press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_EQ (dialog.getFocusedControl(), &slider()) << window.describeKeyboard();
    EXPECT_TRUE (pressAndWatch (spaceKey).empty());
}

// Through the stand-ins for zenity and xdg-open, which only Linux uses.
#if JUCE_LINUX
TEST_F (DialogTest, BrowseTakesThePanelsFolderExactly)
{
    ScopedTempFolder temp;

    // A look-alike sits next to each: a trimmed answer would write the preset there instead.
    for (auto* name : { " Pad ", "two\nlines" })
    {
        const auto folder = temp.makeFolder (name);
        const auto lookAlike = temp.makeFolder (juce::String (name).trim().replace ("\n", ""));
        createFiles (folder, { "a.wav" });
        createFiles (lookAlike, { "z.wav" });

        {
            ScopedPanelChoice choice (folder.getFullPathName());
            click (button ("btnBrowse"));
        }

        EXPECT_EQ (label ("labelFolder").getText(), folder.getFullPathName());

        const auto boxes = clickAndWatch (button ("btnCreate"));
        ASSERT_EQ (boxes.size(), (size_t) 1);
        EXPECT_EQ (boxes[0].message, "Created preset with 1 samples.");
        EXPECT_EQ (readSamplePaths (folder.getChildFile (juce::String (name) + ".dspreset")),
                   juce::StringArray ("a.wav"));
        EXPECT_EQ (listFolder (lookAlike), juce::StringArray ("z.wav"));

        bool ok = false;
        EXPECT_EQ (opener.waitForArguments (ok), std::vector<std::string> { folder.getFullPathName().toStdString() });
        opener.getLogFile().deleteFile();
    }
}
#endif

// Through the stand-ins for zenity and xdg-open, which only Linux uses.
#if JUCE_LINUX
TEST_F (DialogTest, PanelOpensAtTheFolderChosenLast)
{
    ScopedTempFolder temp;
    const auto home = temp.makeFolder ("home");
    const auto first = temp.makeFolder ("First ");
    const auto dropped = temp.makeFolder ("Dropped");
    ScopedHome scopedHome (home);

    const auto browse = [&] (const juce::String& choice)
    {
        ScopedPanelChoice panel (choice);
        click (button ("btnBrowse"));
        return panel.getArguments()[panel.getArguments().size() - 1];
    };

    EXPECT_EQ (browse ({}), "--filename=" + home.getFullPathName() + "/");
    EXPECT_EQ (browse (first.getFullPathName()), "--filename=" + home.getFullPathName() + "/");
    EXPECT_EQ (browse ({}), "--filename=" + first.getFullPathName() + "/");
    EXPECT_EQ (label ("labelFolder").getText(), "(No folder defined)") << "cancel still forgets the choice";
    EXPECT_EQ (browse ({}), "--filename=" + first.getFullPathName() + "/") << "but the panel remembers it";

    dialog.filesDropped ({ dropped.getFullPathName() }, 10, 10);
    EXPECT_EQ (browse ({}), "--filename=" + dropped.getFullPathName() + "/");

    ASSERT_TRUE (dropped.deleteRecursively());
    EXPECT_EQ (browse ({}), "--filename=" + home.getFullPathName() + "/");
}
#endif

// Through the stand-ins for zenity and xdg-open, which only Linux uses.
#if JUCE_LINUX
namespace
{
    /** Looks at the dialog from inside the panel's wait: once the stub panel says it is open, it
        notes whether Create is out of reach and lets the panel answer. The callbacks share it, as
        they may outlive a test that failed.
    */
    struct PanelProbe
    {
        juce::File hold;
        juce::Component::SafePointer<juce::Button> create;
        juce::uint32 deadline = juce::Time::getMillisecondCounter() + 5000;
        bool looked = false, blocked = false;
    };

    void poll (std::shared_ptr<PanelProbe> probe)
    {
        if (probe->hold.getSiblingFile ("hold.open").exists())
        {
            probe->blocked = probe->create != nullptr && probe->create->isCurrentlyBlockedByAnotherModalComponent();
            probe->looked = true;
            probe->hold.getSiblingFile ("hold.release").create();
        }
        else if (juce::Time::getMillisecondCounter() < probe->deadline)
        {
            juce::MessageManager::callAsync ([probe] { poll (probe); });
        }
    }
} // namespace

TEST_F (DialogTest, PanelBlocksTheWindowUntilItAnswers)
{
    ScopedDialogWindow window (dialog);
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Kit");
    ScopedPanelChoice choice (folder.getFullPathName());
    const auto hold = temp.get().getChildFile ("hold");
    setenv ("SORVANE_TEST_PANEL_HOLD", hold.getFullPathName().toRawUTF8(), 1);

    ASSERT_EQ (dialog.getFocusedControl(), &button ("btnBrowse")) << window.describeKeyboard();
    const auto probe = std::make_shared<PanelProbe> (PanelProbe { hold, &button ("btnCreate") });
    poll (probe);
    window.press (returnKey);
    unsetenv ("SORVANE_TEST_PANEL_HOLD");

    ASSERT_TRUE (probe->looked) << "the panel did not open";
    EXPECT_TRUE (probe->blocked);
    EXPECT_EQ (label ("labelFolder").getText(), folder.getFullPathName());
    EXPECT_FALSE (button ("btnCreate").isCurrentlyBlockedByAnotherModalComponent());
}
#endif

// Drops as the Linux desktop delivers them: trimmed, and with names ending in spaces, which Windows does not allow.
#if JUCE_LINUX
TEST_F (DialogTest, DroppedFolderIsChosenAndNothingElseIs)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Strings ");
    const auto other = temp.makeFolder ("Other");
    temp.makeFolder ("Pad");
    temp.makeFolder ("Pad ");
    createFiles (temp.get(), { "a.wav" });
    const auto path = [&] (const char* name) { return temp.get().getFullPathName() + "/" + name; };

    EXPECT_TRUE (dialog.isInterestedInFileDrag ({ path ("Strings") }));
    EXPECT_FALSE (dialog.isInterestedInFileDrag ({ path ("Strings"), path ("Other") }));

    // As the framework delivers it: trimmed.
    dialog.filesDropped ({ path ("Strings") }, 100, 100);
    EXPECT_EQ (label ("labelFolder").getText(), folder.getFullPathName());

    const juce::StringArray otherDrops[] = { { path ("a.wav") },
                                             { other.getFullPathName(), path ("Pad ") },
                                             { path ("Missing") } };

    for (auto& drop : otherDrops)
    {
        ModalBoxWatcher watcher;
        dialog.filesDropped (drop, 100, 100);
        EXPECT_TRUE (watcher.getBoxes().empty());
        EXPECT_EQ (label ("labelFolder").getText(), folder.getFullPathName()) << drop.joinIntoString ("|");
    }

    ModalBoxWatcher watcher;
    dialog.filesDropped ({ path ("Pad") }, 100, 100);
    ASSERT_EQ (watcher.getBoxes().size(), (size_t) 1);
    EXPECT_EQ (watcher.getBoxes()[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (
        watcher.getBoxes()[0].message,
        "More than one folder is named " + path ("Pad")
            + " apart from spaces at the end, and a drop cannot tell them apart. Please choose the folder with Browse.");
    EXPECT_EQ (label ("labelFolder").getText(), folder.getFullPathName());
}
#endif
