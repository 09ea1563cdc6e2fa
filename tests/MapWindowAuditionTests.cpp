// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageLoop.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "mapwindow/MapWindowComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace sorvane;

namespace sorvane
{
    struct MapWindowAuditionTestAccess
    {
        static bool isReady (const MapWindowComponent& window)
        {
            return ! window.folders.empty() && window.folders.front()->snapshot.finished
                   && ! window.audition.isBuilding();
        }

        static Audition& getAudition (MapWindowComponent& window) { return window.audition; }

        /** The audition as the MIDI input devices it opens see it. */
        static juce::MidiInputCallback& asMidiInput (Audition& audition) { return audition; }
        static KeyMapView& getMap (MapWindowComponent& window) { return window.mapView; }
        static juce::Button& getPlayKeys (MapWindowComponent& window) { return window.togglePlayKeys; }
        static juce::String getStatus (const MapWindowComponent& window) { return window.labelStatus.getText(); }
    };

    struct MapWindowImportTestAccess
    {
        /** The folder selected, where it is an instrument of another format; none otherwise. */
        static const MapFolder* getSelectedImport (const MapWindowComponent& window)
        {
            const auto* folder = window.getSelected();
            return folder != nullptr && folder->imported != nullptr ? folder : nullptr;
        }

        /** Create, as Ctrl+S asks for it, of the folder selected. */
        static void create (MapWindowComponent& window) { window.create (*window.folders[(size_t) window.selected]); }
    };
} // namespace sorvane

namespace
{
    using Access = MapWindowAuditionTestAccess;
    constexpr double outputRate = 48000.0;
    constexpr int blockSize = 512;

    /** Pulls the window's audio as a device would, block by block and no faster than it plays, which
        gives the player's streamer the time it has with a device: the left channel.
    */
    std::vector<float> pull (Audition& audition, double seconds)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        std::vector<float> left;

        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int done = 0; done < (int) (seconds * outputRate); done += blockSize)
        {
            const auto due = start + 1000.0 * done / outputRate;

            if (const auto ahead = due - juce::Time::getMillisecondCounterHiRes(); ahead > 1.0)
                juce::Thread::sleep ((int) ahead);

            audition.getNextAudioBlock (juce::AudioSourceChannelInfo (block));
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }

        return left;
    }

    double estimateFrequency (const std::vector<float>& audio)
    {
        return SynthesisedSounds::estimateFrequency (audio.data(), (int) audio.size(), outputRate);
    }

    float peak (const std::vector<float>& audio, size_t from = 0)
    {
        float level = 0;

        for (auto i = from; i < audio.size(); ++i)
            level = std::max (level, std::abs (audio[i]));

        return level;
    }

    struct Press
    {
        juce::ComponentPeer& peer;
        juce::Component& window;

        void at (juce::Component& target, juce::Point<float> where, bool down)
        {
            const auto position = window.getLocalPoint (&target, where);
            peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                   position,
                                   down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation,
                                   juce::Time::currentTimeMillis());
        }
    };
    /** A folder of one sine named A4, which the names map over every key, open in a window whose
        audio is pulled by the test.
    */
    struct SineWindow
    {
        ScopedTempFolder temp;
        juce::File folder = temp.makeFolder ("Sine");
        juce::DocumentWindow window { "Sorvane Map", juce::Colours::black, 0 };
        MapWindowComponent* map = nullptr;

        SineWindow()
        {
            SynthesisedSounds::Tone tone;
            tone.midi = 69;
            tone.numPartials = 1;
            tone.seconds = 3.0;
            const auto bytes = SynthesisedSounds::toWavFile (SynthesisedSounds::synthesise (tone));
            folder.getChildFile ("Sine A4.wav").replaceWithData (bytes.data(), bytes.size());

            MapOptions options;
            options.mode = MapMode::names;
            options.checkPitch = false;
            map = new MapWindowComponent (options, false);
            window.setContentOwned (map, true);
            window.setVisible (true);
            Access::getAudition (*map).prepareToPlay (blockSize, outputRate);
            map->openFolders ({ folder });
        }

        Audition& audition() { return Access::getAudition (*map); }
    };
} // namespace

// A press on a key of the drawn keyboard plays the folder's plan, unwritten, at the key's pitch for
// as long as the button is held, and its release ends in silence; a press on the zone plays as
// loud as the height of the press. The audio is pulled as the device would pull it.
TEST (MapWindowAudition, APressOnAKeyOrAZonePlaysThePlanAtItsPitchUntilReleased)
{
    SineWindow sine;
    auto* map = sine.map;
    auto& window = sine.window;
    auto& audition = sine.audition();

    ASSERT_TRUE (pumpUntil ([&] { return Access::isReady (*map); }, 20000))
        << "the plan was not built; the window says: " << Access::getStatus (*map);
    EXPECT_FALSE (sine.folder.getChildFile ("Sine.dspreset").exists()) << "auditioning wrote the preset";
    EXPECT_EQ (peak (pull (audition, 0.1)), 0.0f) << "it sounds before any press";

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    Press press { *peer, window };
    auto& keys = Access::getMap (*map);

    struct Case
    {
        int key;
        double hertz;
    };

    for (auto [key, hertz] : { Case { 69, 440.0 }, Case { 76, 440.0 * std::pow (2.0, 7.0 / 12.0) } })
    {
        SCOPED_TRACE ("key " + std::to_string (key));
        ASSERT_TRUE (key >= keys.getFirstKey() && key <= keys.getLastKey());
        press.at (keys, keys.getKeyCentre (key), true);
        const auto held = pull (audition, 0.6);
        press.at (keys, keys.getKeyCentre (key), false);
        const auto released = pull (audition, 1.0);

        // Past the attack, and before the release.
        const std::vector<float> middle (held.begin() + (long) (0.1 * outputRate), held.end());
        EXPECT_GT (peak (middle), 0.05f) << "the note was not heard";
        const auto heard = estimateFrequency (middle);
        EXPECT_NEAR (1200.0 * std::log2 (heard / hertz), 0.0, 2.0) << "heard " << heard << " Hz for " << hertz;
        EXPECT_LT (peak (released, released.size() - (size_t) (0.5 * outputRate)), 1.0e-4f)
            << "the note still sounds after its release";
    }

    // The zone, pressed near its top and near its bottom: the higher press is the louder.
    const auto zone = keys.getKeyCentre (69);
    std::vector<float> levels;

    for (auto height : { 0.1f, 0.8f })
    {
        const auto grid = keys.getLocalBounds().toFloat().withTrimmedBottom (50.0f);
        const auto where = zone.withY (grid.getY() + grid.getHeight() * (1.0f - height));
        press.at (keys, where, true);
        const auto held = pull (audition, 0.4);
        press.at (keys, where, false);
        pull (audition, 1.0);
        levels.push_back (peak (held, (size_t) (0.1 * outputRate)));
    }

    EXPECT_GT (levels[0], 0.0f) << "a press on the zone played nothing";
    EXPECT_GT (levels[1], levels[0] * 1.5f) << "the press near the top was not louder";
}

// With Play keys on, the computer keyboard plays as a DAW's does, A on middle C and X an octave
// up, each key until it comes up; with it off, the letters play nothing, and Ctrl+S is the
// window's shortcut either way.
TEST (MapWindowAudition, PlayKeysPlaysTheComputerKeyboardAsAPianoAndLeavesTheShortcuts)
{
    SineWindow sine;
    auto* map = sine.map;
    auto& audition = sine.audition();
    ASSERT_TRUE (pumpUntil ([&] { return Access::isReady (*map); }, 20000))
        << "the plan was not built; the window says: " << Access::getStatus (*map);

    auto* peer = sine.window.getPeer();
    ASSERT_NE (peer, nullptr);
    Access::getMap (*map).grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return map->hasKeyboardFocus (true); }, 5000));

    const auto hear = [&] (juce::juce_wchar letter)
    {
        peer->handleKeyPress (juce::KeyPress (letter, {}, letter));
        const auto held = pull (audition, 0.4);
        // The key comes up: the system no longer holds it down.
        peer->handleKeyUpOrDown (false);
        const auto released = pull (audition, 1.0);
        EXPECT_LT (peak (released, released.size() - (size_t) (0.5 * outputRate)), 1.0e-4f)
            << "'" << juce::String::charToString (letter) << "' still sounds after it came up";
        return std::vector<float> (held.begin() + (long) (0.1 * outputRate), held.end());
    };

    EXPECT_EQ (peak (hear ('a')), 0.0f) << "a letter played with Play keys off";

    Access::getPlayKeys (*map).triggerClick();
    pumpUntil ([&] { return Access::getPlayKeys (*map).getToggleState(); }, 2000);
    Access::getMap (*map).grabKeyboardFocus();

    struct Case
    {
        juce::juce_wchar letter;
        int note;
    };

    // 'x' moves an octave up before 'a' and 'w' are played again.
    for (auto [letter, note] :
         { Case { 'a', 60 }, Case { 'w', 61 }, Case { 'l', 74 }, Case { 'x', -1 }, Case { 'a', 72 } })
    {
        SCOPED_TRACE (juce::String::charToString (letter).toStdString() + " for note " + std::to_string (note));
        const auto heard = hear (letter);

        if (note < 0)
        {
            EXPECT_EQ (peak (heard), 0.0f) << "the octave key played a note";
            continue;
        }

        const auto hertz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        EXPECT_GT (peak (heard), 0.05f) << "the key was not heard";
        EXPECT_NEAR (1200.0 * std::log2 (estimateFrequency (heard) / hertz), 0.0, 2.0);
    }

    peer->handleKeyPress (juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE (pumpUntil ([&map] { return Access::getStatus (*map).contains ("Create one first"); }, 5000))
        << "Ctrl+L with Play keys on: " << Access::getStatus (*map);
}

// A MIDI keyboard's note-on, handed to the audition as an input device hands it (stamped with the
// time it came in), is heard at its pitch until its note-off; the sustain pedal holds a note past
// its note-off until the pedal comes up.
TEST (MapWindowAudition, AMidiInputsNotesAndSustainPedalAreHeard)
{
    SineWindow sine;
    auto* map = sine.map;
    auto& audition = sine.audition();
    ASSERT_TRUE (pumpUntil ([&] { return Access::isReady (*map); }, 20000))
        << "the plan was not built; the window says: " << Access::getStatus (*map);

    auto& input = Access::asMidiInput (audition);
    const auto send = [&] (const juce::MidiMessage& message)
    {
        input.handleIncomingMidiMessage (nullptr,
                                         juce::MidiMessage (message, juce::Time::getMillisecondCounter() * 0.001));
    };

    struct Case
    {
        const char* what;
        bool pedal;
        int note;
    };

    for (auto [what, pedal, note] : { Case { "a note", false, 69 }, Case { "a note under the pedal", true, 76 } })
    {
        SCOPED_TRACE (what);
        const auto hertz = 440.0 * std::pow (2.0, (note - 69) / 12.0);

        if (pedal)
            send (juce::MidiMessage::controllerEvent (1, 64, 127));

        send (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
        const auto held = pull (audition, 0.6);
        send (juce::MidiMessage::noteOff (1, note));
        const auto afterNoteOff = pull (audition, 1.0);

        if (pedal)
        {
            // Past the note-off's moment, still held by the pedal, and then let go with it.
            const std::vector<float> sustained (afterNoteOff.begin() + (long) (0.5 * outputRate), afterNoteOff.end());
            EXPECT_GT (peak (sustained), 0.05f) << "the pedal did not hold the note past its note-off";
            EXPECT_NEAR (1200.0 * std::log2 (estimateFrequency (sustained) / hertz), 0.0, 2.0);
            send (juce::MidiMessage::controllerEvent (1, 64, 0));
        }

        const auto released = pedal ? pull (audition, 1.0) : afterNoteOff;
        const std::vector<float> middle (held.begin() + (long) (0.1 * outputRate), held.end());
        EXPECT_GT (peak (middle), 0.05f) << "the note-on was not heard";
        const auto heard = estimateFrequency (middle);
        EXPECT_NEAR (1200.0 * std::log2 (heard / hertz), 0.0, 2.0) << "heard " << heard << " Hz for " << hertz;
        EXPECT_LT (peak (released, released.size() - (size_t) (0.5 * outputRate)), 1.0e-4f)
            << "the note still sounds after its release";
    }
}

// A note held (by its key or by the pedal) as an edit hands the audition a new player sounds on,
// as it began, until it is released; the next press plays the new plan.
TEST (MapWindowAudition, NotesHeldThroughANewPlayerSoundOnUntilReleased)
{
    ScopedTempFolder temp;
    SynthesisedSounds::Tone tone;
    tone.midi = 69;
    tone.numPartials = 1;
    tone.seconds = 3.0;
    const auto bytes = SynthesisedSounds::toWavFile (SynthesisedSounds::synthesise (tone));
    temp.get().getChildFile ("Sine A4.wav").replaceWithData (bytes.data(), bytes.size());

    // The same sample on every key, rooted at A4 and then an octave lower.
    const auto planRootedAt = [] (int root) {
        return makeLines ({ { "Sine A4.wav", root, 0, 127, 1, 127 } }, ValueSource::name);
    };

    for (const auto byPedal : { false, true })
    {
        SCOPED_TRACE (byPedal ? "held by the pedal" : "held by its key");
        juce::ThreadPool builders (1);
        Audition audition (builders);
        audition.prepareToPlay (blockSize, outputRate);
        auto& input = Access::asMidiInput (audition);
        const auto pedal = [&] (bool down)
        { input.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0)); };

        audition.setPlan (temp.get(), planRootedAt (69));
        ASSERT_TRUE (pumpUntil ([&] { return ! audition.isBuilding(); }, 20000));
        pull (audition, 0.05);

        if (byPedal)
            pedal (true);

        audition.noteOn (69, 127);
        pull (audition, 0.1);

        if (byPedal)
            audition.noteOff (69);

        const auto before = pull (audition, 0.3);

        audition.setPlan (temp.get(), planRootedAt (57));
        ASSERT_TRUE (pumpUntil ([&] { return ! audition.isBuilding(); }, 20000));
        const auto through = pull (audition, 0.5);

        // Sounding all along, at the pitch it began at: every 10 ms holds the note.
        float quietest = 1.0f;

        for (size_t from = 0; from + 480 <= through.size(); from += 480)
            quietest = std::min (
                quietest,
                peak (std::vector<float> (through.begin() + (long) from, through.begin() + (long) from + 480)));

        EXPECT_GT (quietest, 0.5f * peak (before));
        EXPECT_NEAR (1200.0 * std::log2 (estimateFrequency (through) / 440.0), 0.0, 2.0);

        byPedal ? pedal (false) : audition.noteOff (69);
        const auto released = pull (audition, 0.6);
        EXPECT_LT (peak (released, released.size() - 4800), 1e-4f) << "it rang on after its release";

        audition.noteOn (69, 127);
        const auto next = pull (audition, 0.3);
        EXPECT_NEAR (1200.0 * std::log2 (estimateFrequency (next) / 880.0), 0.0, 2.0);
        audition.noteOff (69);
        pumpUntil ([] { return false; }, 50);
    }
}

// A sample of the plan the player cannot open (gone since the folder was read) is named in the
// status line, and the rest of the plan still plays.
TEST (MapWindowAudition, ASampleTheAuditionCannotOpenIsNamedInTheStatusLine)
{
    SineWindow sine;
    auto* map = sine.map;
    ASSERT_TRUE (pumpUntil ([&] { return Access::isReady (*map); }, 20000));
    EXPECT_FALSE (Access::getStatus (*map).contains ("The audition")) << "the template's own effects are no news";

    sine.audition().setPlan (
        sine.folder,
        makeLines ({ { "Sine A4.wav", 69, 0, 71, 1, 127 }, { "Gone C5.wav", 72, 72, 127, 1, 127 } },
                   ValueSource::name));
    ASSERT_TRUE (pumpUntil ([&] { return ! sine.audition().isBuilding(); }, 20000));
    pumpUntil ([] { return false; }, 100);
    EXPECT_TRUE (Access::getStatus (*map).startsWith ("The audition plays without 1 sample, which cannot be played: "
                                                      "Gone C5.wav: cannot open it"))
        << Access::getStatus (*map);

    sine.audition().noteOn (69, 127);
    const auto heard = pull (sine.audition(), 0.3);
    EXPECT_NEAR (1200.0 * std::log2 (estimateFrequency (heard) / 440.0), 0.0, 2.0);
    sine.audition().noteOff (69);
}

// An imported instrument plays as its preset is written, its groups' settings and all: an SFZ
// file's two groups of one sine, one of them deaf to velocity, heard at their keycentres at the
// sine's pitch, the one deaf to velocity as loud at a soft touch as at a hard one.
TEST (MapWindowAudition, AnImportedInstrumentPlaysAsItsPresetIsWritten)
{
    SineWindow sine;
    ASSERT_TRUE (pumpUntil ([&] { return Access::isReady (*sine.map); }, 20000));
    const auto sfz = sine.temp.get().getChildFile ("Sine.sfz");
    ASSERT_TRUE (sfz.replaceWithText ("<group> amp_veltrack=0\n"
                                      "<region> sample=Sine/Sine A4.wav lokey=40 hikey=59 pitch_keycenter=57\n"
                                      "<group>\n"
                                      "<region> sample=Sine/Sine A4.wav lokey=60 hikey=80 pitch_keycenter=69\n"));
    sine.map->openFolders ({ sfz });
    auto& audition = sine.audition();
    const auto isShown = [&]
    {
        auto* selected = MapWindowImportTestAccess::getSelectedImport (*sine.map);
        return selected != nullptr && selected->snapshot.finished && ! audition.isBuilding();
    };
    ASSERT_TRUE (pumpUntil (isShown, 20000)) << Access::getStatus (*sine.map);

    const auto play = [&] (int note, int velocity)
    {
        audition.noteOn (note, velocity);
        auto heard = pull (audition, 0.5);
        audition.noteOff (note);
        pull (audition, 0.5);
        return heard;
    };

    for (const auto velocity : { 20, 127 })
    {
        const auto deaf = play (57, velocity), keen = play (69, velocity);
        EXPECT_NEAR (estimateFrequency (deaf), 440.0, 2.0) << velocity;
        EXPECT_NEAR (estimateFrequency (keen), 440.0, 2.0) << velocity;

        if (velocity == 127)
            EXPECT_NEAR (peak (deaf) / peak (keen), 1.0, 0.05);
        else
            EXPECT_NEAR (peak (deaf) / peak (keen), 127.0 / 20.0, 0.3);
    }
}

// An SFZ file changed on disk since it was read is read again when it is opened again, and when
// its Create is asked for, which then writes what it says now; one unchanged is only selected.
TEST (MapWindowAudition, AnImportChangedOnDiskIsReadAgainWhenOpenedAgainAndAtCreate)
{
    SineWindow sine;
    ASSERT_TRUE (pumpUntil ([&] { return Access::isReady (*sine.map); }, 20000));
    const auto sfz = sine.temp.get().getChildFile ("Sine.sfz");
    const auto region = [] (int lo, int hi)
    {
        return "<region> sample=Sine/Sine A4.wav lokey=" + juce::String (lo) + " hikey=" + juce::String (hi)
               + " pitch_keycenter=69\n";
    };
    const auto selectedKeys = [&]
    {
        std::vector<std::pair<int, int>> keys;
        const auto* selected = MapWindowImportTestAccess::getSelectedImport (*sine.map);

        if (selected != nullptr && selected->snapshot.finished)
            for (auto& r : selected->model.rectangles)
                keys.push_back ({ r.loKey, r.hiKey });

        return keys;
    };
    using Keys = std::vector<std::pair<int, int>>;

    ASSERT_TRUE (sfz.replaceWithText (region (60, 80)));
    sine.map->openFolders ({ sfz });
    ASSERT_TRUE (pumpUntil (
        [&] {
            return selectedKeys() == Keys { { 60, 80 } };
        },
        20000))
        << Access::getStatus (*sine.map);

    // Unchanged, it is not read again: it shows its map at once.
    sine.map->openFolders ({ sfz });
    EXPECT_EQ (selectedKeys(), (Keys { { 60, 80 } }));

    ASSERT_TRUE (sfz.replaceWithText (region (60, 70) + region (71, 80)));
    sine.map->openFolders ({ sfz });
    EXPECT_TRUE (selectedKeys().empty()) << "opened again, a changed file is read again";
    ASSERT_TRUE (pumpUntil (
        [&] {
            return selectedKeys() == Keys { { 60, 70 }, { 71, 80 } };
        },
        20000))
        << Access::getStatus (*sine.map);

    // Changed after it was read, Create reads it again, says so, and writes what it says now.
    ASSERT_TRUE (sfz.replaceWithText (region (40, 59) + region (60, 70) + region (71, 80)));
    MapWindowImportTestAccess::create (*sine.map);
    EXPECT_TRUE (Access::getStatus (*sine.map).contains ("its files changed since it was read, so nothing was written"))
        << Access::getStatus (*sine.map);
    const auto preset = sine.temp.get().getChildFile ("Sine.dspreset");
    ASSERT_TRUE (pumpUntil ([&] { return preset.existsAsFile(); }, 20000)) << Access::getStatus (*sine.map);
    const auto text = preset.loadFileAsString();
    int lines = 0;

    for (auto at = text.indexOf ("<sample "); at >= 0; at = text.indexOf (at + 1, "<sample "))
        ++lines;

    EXPECT_EQ (lines, 3) << text;
    EXPECT_EQ (selectedKeys(), (Keys { { 40, 59 }, { 60, 70 }, { 71, 80 } }));
}
