// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform of Sorvane Map's real window, dragged by the mouse as the desktop hands it on: a
// loop's end let go near a seam snaps to a clean one (or, with Alt held, stays where it was let
// go), Create then writes what sorvane-batch writes from the choices file kept, undo gives back
// the bytes before; and Play loop sounds the sample's loop on past the sample's own length.
#include "MessageLoop.h"
#include "RunningProcess.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "analysis/LoopSeam.h"
#include "mapwindow/MapWindowComponent.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvane;

namespace sorvane
{
    struct MapWindowWaveformTestAccess
    {
        static bool isReady (MapWindowComponent& window)
        {
            return ! window.folders.empty() && window.isPlanCurrent (*window.folders.front())
                   && ! window.audition.isBuilding();
        }

        static const MapFolder& getFolder (const MapWindowComponent& window) { return *window.folders.front(); }
        static KeyMapView& getMap (MapWindowComponent& window) { return window.mapView; }
        static WaveformView& getWaveform (MapWindowComponent& window) { return window.waveformView; }
        static Audition& getAudition (MapWindowComponent& window) { return window.audition; }
        static juce::String getStatus (const MapWindowComponent& window) { return window.labelStatus.getText(); }

        static void select (MapWindowComponent& window, const juce::String& file)
        {
            window.mapView.setSelectedFiles ({ file });
            window.showSelection();
        }

        /** Whether the shown sample's audio is read whole, for its loop's ends to snap. */
        static bool canSnap (MapWindowComponent& window)
        {
            const auto* folder = window.getSelected();
            const auto* line = window.getShownLine();
            return folder != nullptr && line != nullptr
                   && window.loopAudio.get (folder->folder.getChildFile (line->entry.fileName), 0) != nullptr;
        }
    };
} // namespace sorvane

namespace
{
    using Access = MapWindowWaveformTestAccess;
    constexpr double outputRate = 48000.0;
    constexpr int blockSize = 512;

    // A sine whose period is a whole 100 frames, a second long, with a loop of 200 periods from a
    // frame where it rises through zero, as the loop finder places a loop's ends.
    constexpr double periodFrames = 100.0;
    constexpr juce::int64 loopStart = 9999, loopEnd = 29998;

    std::vector<float> loopedTone()
    {
        SynthesisedSounds::Tone tone;
        tone.midi = 69.0 + 12.0 * std::log2 (SynthesisedSounds::sampleRate / periodFrames / 440.0);
        tone.numPartials = 1;
        tone.seconds = 1.0;
        return SynthesisedSounds::synthesise (tone);
    }

    /** The seam of the loop from loopStart to end in the tone. */
    SeamMeasure seamOf (const std::vector<float>& tone, juce::int64 end)
    {
        LoopAudio audio;
        audio.channels = { tone.data() };
        audio.numFrames = (juce::int64) tone.size();
        const auto seam = measureSeam (audio, { loopStart, end, 0 }, periodFrames);
        EXPECT_TRUE (seam.has_value()) << "no seam measured at " << end;
        return seam.value_or (SeamMeasure {});
    }

    /** A folder of the looped tone named A4, open in a window whose audio is pulled by the test. */
    struct LoopWindow
    {
        ScopedTempFolder temp;
        juce::File folder = temp.makeFolder ("Tone");
        juce::File preset = folder.getChildFile ("Tone.dspreset");
        std::vector<float> tone = loopedTone();
        juce::DocumentWindow window { "Sorvane Map", juce::Colours::black, 0 };
        MapWindowComponent* map = nullptr;
        juce::uint32 readySince = 0;

        LoopWindow()
        {
            // The tone's RIFF header left off, and the chunks wrapped again with a sampler chunk.
            const auto wav = SynthesisedSounds::toWavFile (tone);
            const auto bytes = SampleFileBytes::wavFile (
                { wav.substr (12)
                  + SampleFileBytes::wavSamplerChunk (69, 0, { { 0, (unsigned) loopStart, (unsigned) loopEnd } }) });
            folder.getChildFile ("Tone A4.wav").replaceWithData (bytes.data(), bytes.size());

            MapOptions options;
            options.mode = MapMode::names;
            options.checkPitch = false;
            map = new MapWindowComponent (options, false);
            window.setContentOwned (map, true);
            window.setVisible (true);
            Access::getAudition (*map).prepareToPlay (blockSize, outputRate);
            map->openFolders ({ folder });
        }

        /** Read, planned and on the screen, the sample selected and its waveform and audio read. The
            desktop's own word of where its pointer is comes a moment after the window shows, and
            would end a drag sent before it: it is waited for.
        */
        bool isReady()
        {
            if (! (Access::isReady (*map) && window.getPeer() != nullptr && window.getPeer()->isFocused()
                   && map->isShowing()))
                return false;

            if (Access::getMap (*map).getSelectedFiles().isEmpty())
                Access::select (*map, "Tone A4.wav");

            if (waveform().getWaveform() == nullptr || ! Access::canSnap (*map))
                return false;

            if (readySince == 0)
                readySince = juce::Time::getMillisecondCounter();

            return juce::Time::getMillisecondCounter() - readySince > 300;
        }

        WaveformView& waveform() { return Access::getWaveform (*map); }

        void mouse (juce::Point<float> where, juce::ModifierKeys mods)
        {
            const juce::ScopedValueSetter<juce::ModifierKeys> held (
                juce::ModifierKeys::currentModifiers, mods.withoutMouseButtons(), juce::ModifierKeys());
            window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                                window.getLocalPoint (&waveform(), where),
                                                mods,
                                                juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation,
                                                juce::Time::currentTimeMillis());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        /** The mark pressed where it is drawn, dragged in steps to x and let go there. */
        void drag (WaveformView::Mark mark, float x, juce::ModifierKeys held = {})
        {
            const auto& marks = waveform().getMarks();
            const auto frame = mark == WaveformView::Mark::start       ? marks.start
                               : mark == WaveformView::Mark::loopStart ? marks.loopStart.value_or (0)
                                                                       : marks.loopEnd.value_or (0);
            const auto y = (float) waveform().getHeight() / 2.0f;
            const auto from = waveform().getMarkX (mark, frame);
            const auto down = held.withFlags (juce::ModifierKeys::leftButtonModifier);
            mouse ({ from, y }, down);

            for (int step = 1; step <= 4; ++step)
                mouse ({ from + (x - from) * (float) step / 4.0f, y }, down);

            mouse ({ x, y }, held);
        }

        void dragLoopEnd (float x, juce::ModifierKeys held = {}) { drag (WaveformView::Mark::loopEnd, x, held); }

        const SampleChoice& chosen()
        {
            static const SampleChoice none;
            const auto& choices = Access::getFolder (*map).options.sampleChoices;
            const auto found = choices.find ("Tone A4.wav");
            return found != choices.end() ? found->second : none;
        }

        juce::int64 chosenLoopEnd() { return chosen().loopEnd.value_or (-1); }

        void key (const juce::KeyPress& press)
        {
            window.getPeer()->handleKeyPress (press);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        /** Create, from the keyboard, into a folder with no preset: the bytes written. */
        std::string create()
        {
            preset.deleteFile();
            key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
            pumpUntil ([&] { return preset.existsAsFile(); }, 5000);
            return readBytes (preset);
        }

        /** What sorvane-batch writes of the folder, from its choices file as it is. */
        std::string writtenBySorvaneBatch()
        {
            preset.deleteFile();
            ProcessLaunch launch ({ SORVANE_BATCH_PROGRAM, folder.getFullPathName().toStdString() });
            launch.output = launch.errors = ProcessLaunch::Stream::kept;
            const auto result = runProcess (launch);
            EXPECT_EQ (result.status, 0) << result.out << result.err;
            return readBytes (preset);
        }
    };

    /** The window's audio pulled as a device would, no faster than it plays: the left channel. */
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

    float peak (const std::vector<float>& audio, size_t from, size_t to)
    {
        float level = 0;

        for (auto i = from; i < std::min (to, audio.size()); ++i)
            level = std::max (level, std::abs (audio[i]));

        return level;
    }
} // namespace

// The loop's end let go a third of a period past a clean seam snaps to the nearest clean one, which
// Create writes as sorvane-batch does from the choices file; with Alt held it stays where it was
// let go, a seam that clicks; and Ctrl+Z gives back the bytes before each.
TEST (MapWindowWaveform, ALoopEndDraggedSnapsToACleanSeamUnlessAltIsHeldAndIsUndone)
{
    LoopWindow tone;
    auto* map = tone.map;
    ASSERT_TRUE (pumpUntil ([&] { return tone.isReady(); }, 20000))
        << "the sample's waveform and audio were not read; the window says: " << Access::getStatus (*map);
    ASSERT_EQ (tone.waveform().getMarks().loopEnd, loopEnd) << "the file's loop is not the one drawn";
    ASSERT_FALSE (seamOf (tone.tone, loopEnd).clicks());

    const auto before = tone.create();
    ASSERT_NE (before.find ("loopEnd= \"" + std::to_string (loopEnd) + "\""), std::string::npos) << before;

    // A third of a period and four periods on: the let-go frame's seam clicks, the snap's does not.
    auto& waveform = tone.waveform();
    const auto x = waveform.getMarkX (WaveformView::Mark::loopEnd, loopEnd + 433);
    const auto letGo = waveform.getMarkFrame (WaveformView::Mark::loopEnd, x);
    ASSERT_TRUE (seamOf (tone.tone, letGo).clicks()) << "the frame let go at, " << letGo << ", is no click";

    tone.dragLoopEnd (x);
    const auto snapped = tone.chosenLoopEnd();
    ASSERT_GE (snapped, 0) << "the drag chose nothing; the window says: " << Access::getStatus (*map);
    EXPECT_NE (snapped, letGo) << "the drag did not snap";
    EXPECT_LE (std::abs (snapped - letGo), (juce::int64) (2 * periodFrames));
    EXPECT_TRUE (seamOf (tone.tone, snapped).isClean()) << "snapped to " << snapped;
    EXPECT_EQ (waveform.getMarks().loopEnd, snapped);

    const auto edited = tone.create();
    EXPECT_NE (edited.find ("loopEnd= \"" + std::to_string (snapped) + "\""), std::string::npos) << edited;
    EXPECT_EQ (edited, tone.writtenBySorvaneBatch());

    tone.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (tone.chosenLoopEnd(), -1);
    EXPECT_EQ (tone.create(), before) << "Ctrl+Z left the snapped end";

    // Alt held: the end is the frame let go at, clicking as it is.
    ASSERT_EQ (waveform.getMarks().loopEnd, loopEnd);
    tone.dragLoopEnd (x, juce::ModifierKeys::altModifier);
    EXPECT_EQ (tone.chosenLoopEnd(), letGo) << "the window says: " << Access::getStatus (*map);

    const auto unsnapped = tone.create();
    EXPECT_NE (unsnapped.find ("loopEnd= \"" + std::to_string (letGo) + "\""), std::string::npos) << unsnapped;
    EXPECT_EQ (unsnapped, tone.writtenBySorvaneBatch());

    tone.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (tone.create(), before);
}

// Dragged past each other or out of the sample, the marks stop where they meet: the loop's end at
// the sample's last frame, the start at the loop's start, and the loop's start a frame before its
// end (where the start lies under it, the loop's start is the mark pressed). Each drag is an edit.
TEST (MapWindowWaveform, TheMarksStayInOrderAndInsideTheSample)
{
    LoopWindow tone;
    auto* map = tone.map;
    ASSERT_TRUE (pumpUntil ([&] { return tone.isReady(); }, 20000))
        << "the sample's waveform and audio were not read; the window says: " << Access::getStatus (*map);

    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    const auto right = (float) tone.waveform().getWidth() + 20.0f;
    const auto numFrames = (juce::int64) tone.tone.size();

    tone.drag (WaveformView::Mark::loopEnd, right, alt);
    EXPECT_EQ (tone.chosen().loopEnd, numFrames - 1) << "the window says: " << Access::getStatus (*map);

    tone.drag (WaveformView::Mark::start, right, alt);
    EXPECT_EQ (tone.chosen().start, loopStart) << "the window says: " << Access::getStatus (*map);

    tone.drag (WaveformView::Mark::loopStart, right, alt);
    EXPECT_EQ (tone.chosen().loopStart, numFrames - 2) << "the window says: " << Access::getStatus (*map);
    EXPECT_EQ (tone.chosen().start, loopStart);

    for (int i = 0; i < 3; ++i)
        tone.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));

    EXPECT_TRUE (Access::getFolder (*map).options.sampleChoices.empty()) << "three drags were not three edits";
}

// Play loop holds the sample's root: the loop sounds on well past the second the sample lasts, and
// pressed again, it ends in silence.
TEST (MapWindowWaveform, PlayLoopSoundsTheLoopRepeatingUntilPressedAgain)
{
    LoopWindow tone;
    auto* map = tone.map;
    ASSERT_TRUE (pumpUntil ([&] { return tone.isReady(); }, 20000))
        << "the sample's waveform and audio were not read; the window says: " << Access::getStatus (*map);

    auto& button = tone.waveform().getPlayLoopButton();
    ASSERT_TRUE (button.isShowing());
    auto& audition = Access::getAudition (*map);
    EXPECT_LT (peak (pull (audition, 0.2), 0, 100000), 1.0e-4f) << "something sounds before Play loop";

    button.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return button.getToggleState(); }, 2000));
    const auto held = pull (audition, 2.5);
    EXPECT_GT (peak (held, 0, (size_t) outputRate), 0.1f) << "Play loop sounds nothing";
    EXPECT_GT (peak (held, (size_t) (1.5 * outputRate), held.size()), 0.1f)
        << "the sound ended with the sample: its loop did not repeat";

    button.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! button.getToggleState(); }, 2000));
    const auto after = pull (audition, 1.0);
    EXPECT_LT (peak (after, (size_t) (0.5 * outputRate), after.size()), 1.0e-4f) << "the loop sounds on";
}
