// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageLoop.h"
#include "ModalBoxWatcher.h"
#include "SampleFileBytes.h"
#include "TestHelpers.h"

#include "mapwindow/MapWindowComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#if JUCE_WINDOWS
#include <windows.h>
#endif

using namespace sorvane;

namespace sorvane
{
    struct MapWindowComponentTestAccess
    {
        static bool isRead (const MapWindowComponent& window)
        {
            return ! window.folders.empty() && window.folders.front()->snapshot.finished;
        }

        static juce::String getStatus (const MapWindowComponent& window) { return window.labelStatus.getText(); }
    };
} // namespace sorvane

namespace
{

    juce::String describeFocus()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr ? juce::String ("no control")
                                  : "\"" + focused->getName() + "\" (" + typeid (*focused).name() + ")";
    }
} // namespace

// A box takes the keyboard with it when it closes, and the desktop may hand it back to the window
// while the box is still closing, when the framework leaves it with no control. The window's
// shortcuts still answer then, and the keyboard goes back into the window.
TEST (MapWindowKeyboard, ShortcutsAnswerWithNoControlFocusedAndTheKeyboardComesBackAfterABox)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Flute");

    for (auto name : { "Flute C4.wav", "Flute E4.wav" })
    {
        const auto bytes =
            SampleFileBytes::wavFile ({ SampleFileBytes::wavFormatChunk(), SampleFileBytes::wavDataChunk (4410) });
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size()));
    }

    const auto preset = folder.getChildFile ("Flute.dspreset");
    const std::string oldPreset = "an old preset\r\n";
    ASSERT_TRUE (preset.replaceWithData (oldPreset.data(), oldPreset.size()));

    MapOptions options;
    options.mode = MapMode::names;
    options.checkPitch = false;

    juce::DocumentWindow window ("Sorvane Map", juce::Colours::black, 0);
    auto* map = new MapWindowComponent (options, false);
    window.setContentOwned (map, true);
    window.setVisible (true);
    map->openFolders ({ folder });

    ASSERT_TRUE (pumpUntil ([&] { return MapWindowComponentTestAccess::isRead (*map); }, 20000))
        << "the folder was not read; the window says: " << MapWindowComponentTestAccess::getStatus (*map);

    // The window can have the keyboard at all here.
    map->grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return map->hasKeyboardFocus (true); }, 5000)) << "focus: " << describeFocus();

    juce::Component::unfocusAllComponents();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);

    // Ctrl+S as the desktop hands it on: to the window itself, with no control to take it. The box
    // before replacing the preset is answered Keep.
    ModalBoxWatcher watcher;
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));

    ASSERT_EQ (watcher.getBoxes().size(), 1u) << "Ctrl+S with no control focused opened no box; the window says: "
                                              << MapWindowComponentTestAccess::getStatus (*map);
    EXPECT_TRUE (watcher.getBoxes().front().message.contains ("is there already"))
        << watcher.getBoxes().front().message;
    EXPECT_EQ (readBytes (preset), oldPreset) << "Keep changed the old preset";

    // At once, before the desktop says anything more: the box's control went with it.
    EXPECT_TRUE (map->hasKeyboardFocus (true)) << "after the box the keyboard is with " << describeFocus();

    // And a shortcut from the control that has it now.
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
    {
        peer->handleKeyPress (juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier, 0));
        EXPECT_TRUE (pumpUntil (
            [&map] { return MapWindowComponentTestAccess::getStatus (*map).contains ("Create one first"); }, 5000))
            << "Ctrl+L from " << describeFocus() << ": " << MapWindowComponentTestAccess::getStatus (*map);
        EXPECT_EQ (watcher.getBoxes().size(), 1u);
    }
}

#if JUCE_WINDOWS
// The framework reads a key's Ctrl as the keyboard is when the key is read: Ctrl+S typed while the
// program was busy, read after Ctrl came up, is still Ctrl+S.
TEST (MapWindowKeyboard, CtrlSReadAfterCtrlCameUpIsStillCtrlS)
{
    juce::DocumentWindow window ("Sorvane Map", juce::Colours::black, 0);
    auto* map = new MapWindowComponent (MapOptions {}, false);
    window.setContentOwned (map, true);
    window.setVisible (true);

    for (int i = 0; i < 200 && ! (window.getPeer()->isFocused() && map->hasKeyboardFocus (true)); ++i)
    {
        if (i % 25 == 0)
        {
            window.toFront (true);
            map->grabKeyboardFocus();
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    ASSERT_TRUE (map->hasKeyboardFocus (true)) << "the window never got the keyboard: " << describeFocus();
    const auto before = MapWindowComponentTestAccess::getStatus (*map);

    // Ctrl down, S down and up, Ctrl up, all in the queue before the program reads any of them.
    INPUT inputs[4] {};
    const WORD keys[] = { VK_CONTROL, 'S', 'S', VK_CONTROL };

    for (int i = 0; i < 4; ++i)
    {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i];
        inputs[i].ki.wScan = (WORD)::MapVirtualKeyW (keys[i], MAPVK_VK_TO_VSC);
        inputs[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }

    ASSERT_EQ (::SendInput (4, inputs, sizeof (INPUT)), 4u) << "SendInput failed: error " << ::GetLastError();
    ASSERT_TRUE (pumpUntil ([&] { return MapWindowComponentTestAccess::getStatus (*map) != before; }, 2000))
        << "Ctrl+S read after Ctrl came up did nothing; the window says: " << before;
    EXPECT_EQ (MapWindowComponentTestAccess::getStatus (*map), "Open a folder first.");
}
#endif
