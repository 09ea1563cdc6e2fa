// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapApplication.h"

#include "MapCommandLine.h"
#include "MapWindowComponent.h"

#include "desktop/native/MainWindow.h"
#include "options/FolderArgument.h"

#include <iostream>

namespace sorvane
{
    /** The program's one window, holding the map's window and quitting on the desktop's keys. */
    class MapApplication::MainWindow final : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, std::unique_ptr<MapWindowComponent> made)
            : DocumentWindow (name, juce::Colour (0xff000000), juce::DocumentWindow::allButtons)
        {
            // The window itself has no use for the keyboard: the framework hands it on to the first
            // control.
            setWantsKeyboardFocus (false);
            setUsingNativeTitleBar (true);
            content = made.release();
            setContentOwned (content, true);
            setResizable (true, false);
            setResizeLimits (900, 600, 4096, 4096);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);
        }

        MapWindowComponent& getContent() { return *content; }

        void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

        bool keyPressed (const juce::KeyPress& key) override
        {
            // The desktop's keys for quitting and for closing a window, and Ctrl+Q, which quits Sorvane
            // Map on every desktop; this window is the program.
            if (isDesktopQuitOrCloseKey (key) || key == juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0))
            {
                closeButtonPressed();
                return true;
            }

            return DocumentWindow::keyPressed (key);
        }

    private:
        MapWindowComponent* content = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    MapApplication::MapApplication() = default;
    MapApplication::~MapApplication() = default;

    const juce::String MapApplication::getApplicationName() { return SORVANE_MAP_APP_NAME; }
    const juce::String MapApplication::getApplicationVersion() { return SORVANE_APP_VERSION; }

    void MapApplication::initialise (const juce::String&)
    {
        std::vector<std::string> arguments;

        for (auto& argument : getCommandLineParameterArray())
            arguments.push_back (argument.toStdString());

        const auto commandLine = parseMapCommandLine (arguments);

        if (commandLine.action != MapCommandLine::Action::run)
        {
            if (commandLine.action == MapCommandLine::Action::usageError)
            {
                std::cerr << "sorvane-map: " << commandLine.error << "\n"
                          << "Try 'sorvane-map --help' for more information.\n";
                setApplicationReturnValue (2);
            }
            else if (commandLine.action == MapCommandLine::Action::showVersion)
            {
                std::cout << "sorvane-map " << SORVANE_APP_VERSION << "\n";
            }
            else
            {
                std::cout << mapHelpText;
            }

            quit();
            return;
        }

        const auto& given = commandLine.options;
        const auto options = getMapOptions (given);

        // The folders named are listed, and their reading begun on the pool, before anything else:
        // they are read while the message thread looks up the fonts and shows the window.
        auto content = std::make_unique<MapWindowComponent> (options, given.recursive);
        content->reachedTiming ("window-made");
        juce::Array<juce::File> folders;

        for (auto& folder : given.folders)
        {
            const auto resolved = resolveFolderArgument (juce::String::fromUTF8 (folder.data(), (int) folder.size()));

            if (resolved.failureReason.isEmpty())
                folders.add (resolved.folder);
            else
                std::cerr << "sorvane-map: " << folder << ": " << resolved.failureReason << "\n";
        }

        if (! folders.isEmpty())
            content->openFolders (folders);

        // The system's fonts are looked up the first time text is measured: done here, before the
        // window shows, that holds up nothing on the screen.
        juce::ignoreUnused (juce::Font (13.0f).getStringWidthFloat ("Sorvane Map"),
                            juce::Font (13.0f, juce::Font::bold).getStringWidthFloat ("Sorvane Map"));
        content->reachedTiming ("fonts");

        // The audio devices are opened once the window is on the screen, which they never hold up.
        juce::Component::SafePointer<MapWindowComponent> shown (content.get());
        openWindow ([&] { return std::make_unique<MainWindow> (getApplicationName(), std::move (content)); });
        juce::Timer::callAfterDelay (200,
                                     [shown]
                                     {
                                         if (shown != nullptr)
                                             shown->startAudio();
                                     });
    }
} // namespace sorvane
