// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapBoxes.h"

#include "desktop/HeldKeys.h"
#include "desktop/MessageBoxes.h"

namespace sorvane
{
    const char* const mapBoxTitle = "Sorvane Map";

    juce::String describeExistingPreset (const juce::File& presetFile, const ExistingPreset& existing)
    {
        return presetFile.getFullPathName() + " is there already: " + juce::String (existing.numSamples)
               + (existing.numSamples == 1 ? " sample" : " samples") + ", last changed "
               + existing.modified.formatted ("%Y-%m-%d %H:%M") + ".\n\nReplace it?";
    }

    /** Runs a box with every child's keys filtered, so that the key that opened it does not close it;
        firstField, where given, has the keyboard once the box is shown.
    */
    static int runFiltered (juce::AlertWindow& box, juce::Component* firstField = nullptr)
    {
        hideTooltips();
        HeldKeyFilter heldKeys;
        heldKeys.takeKeysHeldNow();
        box.addKeyListener (&heldKeys);

        for (auto* child : box.getChildren())
            child->addKeyListener (&heldKeys);

        if (firstField != nullptr)
            juce::MessageManager::callAsync (
                [field = juce::Component::SafePointer<juce::Component> (firstField)]
                {
                    if (field != nullptr && field->isShowing())
                        field->grabKeyboardFocus();
                });

        const auto result = box.runModalLoop();

        for (auto* child : box.getChildren())
            child->removeKeyListener (&heldKeys);

        box.removeKeyListener (&heldKeys);
        return result;
    }

    bool askToReplacePreset (const juce::File& presetFile, const ExistingPreset& existing)
    {
        juce::AlertWindow box (
            mapBoxTitle, describeExistingPreset (presetFile, existing), juce::MessageBoxIconType::QuestionIcon);
        box.addButton ("Replace", 1, juce::KeyPress (juce::KeyPress::returnKey));
        box.addButton ("Keep", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        return runFiltered (box) == 1;
    }

    Replacements askHowToReplacePresets (const juce::Array<juce::File>& presetFiles)
    {
        // The first few are named, so that the box fits a screen however many there are.
        constexpr int named = 8;
        juce::StringArray names;

        for (int i = 0; i < presetFiles.size() && i < named; ++i)
            names.add (presetFiles[i].getFullPathName());

        if (presetFiles.size() > named)
            names.add ("and " + juce::String (presetFiles.size() - named) + " more");

        juce::AlertWindow box (mapBoxTitle,
                               juce::String (presetFiles.size()) + " of the presets to write are there already:\n"
                                   + names.joinIntoString ("\n") + "\n\nReplace them?",
                               juce::MessageBoxIconType::QuestionIcon);
        box.addButton ("Replace all", 1, juce::KeyPress (juce::KeyPress::returnKey));
        box.addButton ("Keep all", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        box.addButton ("Ask for each", 2);
        const auto answer = runFiltered (box);
        return answer == 1 ? Replacements::replaceAll : answer == 2 ? Replacements::askForEach : Replacements::keepAll;
    }

    void showCreateAllSummary (const juce::String& outcomes)
    {
        juce::AlertWindow box (mapBoxTitle, outcomes, juce::MessageBoxIconType::InfoIcon);
        box.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        runFiltered (box);
    }

    namespace
    {
        /** A button under a field that picks the field's file with the system's file chooser. */
        class ChooseFileRow final : public juce::Component
        {
        public:
            ChooseFileRow (const juce::String& buttonText, std::function<void()> choose)
            {
                button.setButtonText (buttonText);
                button.onClick = std::move (choose);
                addAndMakeVisible (button);
                setSize (300, 28);
            }

            void resized() override
            {
                const auto width = button.getBestWidthForHeight (24);
                button.setBounds (getLocalBounds().removeFromRight (width).withSizeKeepingCentre (width, 24));
            }

        private:
            juce::TextButton button;
        };

        /** The presets the library can pack, each ticked or not, in a list that scrolls past a few. */
        class PresetChoices final : public juce::Component
        {
        public:
            explicit PresetChoices (const std::vector<LibraryChoice>& folders)
            {
                for (auto& choice : folders)
                {
                    auto toggle = std::make_unique<juce::ToggleButton> (choice.folder.getFileName());
                    toggle->setTooltip (choice.folder.getFullPathName());
                    toggle->setToggleState (choice.chosen, juce::dontSendNotification);
                    content.addAndMakeVisible (*toggle);
                    toggles.push_back (std::move (toggle));
                }

                viewport.setViewedComponent (&content, false);
                viewport.setScrollBarsShown (true, false);
                addAndMakeVisible (viewport);
                setSize (300, juce::jmin (6, (int) toggles.size()) * rowHeight + 4);
            }

            void resized() override
            {
                viewport.setBounds (getLocalBounds());
                content.setSize (viewport.getMaximumVisibleWidth(), (int) toggles.size() * rowHeight);

                for (size_t i = 0; i < toggles.size(); ++i)
                    toggles[i]->setBounds (0, (int) i * rowHeight, content.getWidth(), rowHeight);
            }

            std::vector<bool> getChosen() const
            {
                std::vector<bool> chosen;

                for (auto& toggle : toggles)
                    chosen.push_back (toggle->getToggleState());

                return chosen;
            }

        private:
            static constexpr int rowHeight = 24;
            juce::Viewport viewport;
            juce::Component content;
            std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
        };

        // The system's file chooser, on the file a field names (or the folder it would be in).
        juce::File chooseFile (const juce::String& title,
                               const juce::String& current,
                               const juce::File& near,
                               const juce::String& patterns,
                               bool saving)
        {
            hideTooltips();
            const auto start = juce::File::isAbsolutePath (current) ? juce::File (current) : near;
            juce::FileChooser chooser (title, start, patterns, true, false, nullptr);

            if (saving ? chooser.browseForFileToSave (false) : chooser.browseForFileToOpen())
                return chooser.getResult();

            return {};
        }
    } // namespace

    std::optional<LibraryRequest> askForLibrary (const LibraryRequest& suggested, const juce::String& why)
    {
        juce::AlertWindow box (mapBoxTitle,
                               (why.isEmpty() ? juce::String() : why + "\n\n")
                                   + "Make a Decent Sampler library of the presets written here.",
                               why.isEmpty() ? juce::MessageBoxIconType::NoIcon
                                             : juce::MessageBoxIconType::WarningIcon);
        const auto near = suggested.libraryFile.getParentDirectory();

        box.addTextEditor ("file", suggested.libraryFile.getFullPathName(), "Library file (.dslibrary):");
        ChooseFileRow chooseLibrary ("Choose the file...",
                                     [&box, near]
                                     {
                                         auto* editor = box.getTextEditor ("file");
                                         const auto file = chooseFile (
                                             "Library file", editor->getText().trim(), near, "*.dslibrary", true);

                                         if (file != juce::File())
                                             editor->setText (file.withFileExtension (".dslibrary").getFullPathName());
                                     });
        box.addCustomComponent (&chooseLibrary);
        box.addTextEditor ("name", suggested.name, "Name:");
        box.addTextEditor ("version", suggested.version, "Version (major.minor.patch):");
        box.addTextEditor ("cover",
                           suggested.cover == juce::File() ? juce::String() : suggested.cover.getFullPathName(),
                           "Cover image, PNG or JPEG (optional):");
        ChooseFileRow chooseCover ("Choose an image...",
                                   [&box, near]
                                   {
                                       auto* editor = box.getTextEditor ("cover");
                                       const auto file = chooseFile (
                                           "Cover image", editor->getText().trim(), near, "*.png;*.jpg;*.jpeg", false);

                                       if (file != juce::File())
                                           editor->setText (file.getFullPathName());
                                   });
        box.addCustomComponent (&chooseCover);

        std::unique_ptr<PresetChoices> choices;

        if (suggested.folders.size() > 1)
        {
            choices = std::make_unique<PresetChoices> (suggested.folders);
            box.addTextBlock ("The presets it packs:");
            box.addCustomComponent (choices.get());
        }

        box.addButton ("Make library", 1, juce::KeyPress (juce::KeyPress::returnKey));
        box.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // A field takes Return and Escape for itself: here they answer the box.
        for (auto* name : { "file", "name", "version", "cover" })
        {
            auto* editor = box.getTextEditor (name);
            editor->onReturnKey = [&box] { box.exitModalState (1); };
            editor->onEscapeKey = [&box] { box.exitModalState (0); };
        }

        const auto answer = runFiltered (box, box.getTextEditor ("file"));

        if (answer != 1)
            return std::nullopt;

        LibraryRequest request;
        const auto path = box.getTextEditorContents ("file").trim();
        request.libraryFile = juce::File::isAbsolutePath (path) ? juce::File (path) : suggested.libraryFile;
        request.name = box.getTextEditorContents ("name").trim();
        request.version = box.getTextEditorContents ("version").trim();
        const auto cover = box.getTextEditorContents ("cover").trim();

        if (cover.isNotEmpty())
            request.cover =
                juce::File::isAbsolutePath (cover) ? juce::File (cover) : request.libraryFile.getSiblingFile (cover);

        request.folders = suggested.folders;

        if (choices != nullptr)
        {
            const auto chosen = choices->getChosen();

            for (size_t i = 0; i < request.folders.size() && i < chosen.size(); ++i)
                request.folders[i].chosen = chosen[i];
        }

        return request;
    }
} // namespace sorvane
