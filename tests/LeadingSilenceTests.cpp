// SPDX-License-Identifier: GPL-3.0-or-later
// The silence recorded before a sample's sound: where it is heard to end, what the mapping makes
// of it, and what sorvane-batch writes and plays.
#include "BatchProcess.h"
#include "DiagnosticWords.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "analysis/SoundStart.h"
#include "engine/SampleFileReading.h"
#include "mapping/SampleMap.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvane;
using namespace SynthesisedSounds;

namespace
{
    constexpr juce::int64 ms = 44; // frames in a millisecond at 44.1 kHz, near enough for the bounds

    // A tone after some silence, with an attack that may rise out of it quietly first.
    struct Lead
    {
        // At 44.1 kHz the default 0.3 s comes to 13230 frames, the soundFrom that the cases below
        // expect.
        double silenceSeconds = 0.3;
        double hissLevel = 0; ///< the silence's noise, against full scale
        double quietSeconds = 0; ///< a quiet attack before the note, at quietLevel of its peak
        double quietLevel = 0;
        double fadeInSeconds = 0; ///< the note rising from nothing instead of starting at once
    };

    // Lays the parts end to end: silence or hiss, then the quiet attack if there is one, then the
    // note. The first frame of sound is therefore silenceSeconds times the sample rate, whatever
    // the other fields say. Tests call this again for the same Lead and compare results, so equal
    // Leads must give equal audio.
    std::vector<float> withLead (const Lead& lead)
    {
        // MIDI note 57 is A3 at 220 Hz, the pitch of the quiet sine below and the note the last
        // test renders.
        Tone tone;
        tone.midi = 57;
        tone.seconds = 1.0;
        tone.attackNoise = 0.5;
        auto note = synthesise (tone);
        const auto fadeFrames = (size_t) (lead.fadeInSeconds * sampleRate);

        // Scales the note in place, so a fade changes its level but not where it begins. For 0.05
        // s the ramp covers 2205 frames, from 0 at the first to about half at frame 1102. With no
        // fade the loop never runs, so nothing is divided by zero.
        for (size_t i = 0; i < fadeFrames && i < note.size(); ++i)
            note[i] *= (float) i / (float) fadeFrames;

        std::vector<float> audio;
        const auto silence = noise (lead.silenceSeconds, lead.hissLevel, 0, 3);
        audio.insert (audio.end(), silence.begin(), silence.end());

        // For 0.08 s at level 0.01 this adds 3528 frames peaking at 0.005. The phase of 0.3 makes
        // the very first frame nonzero, so the sound begins exactly where the silence ends.
        for (int i = 0; i < (int) (lead.quietSeconds * sampleRate); ++i)
            audio.push_back (
                (float) (0.5 * lead.quietLevel
                         * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / sampleRate + 0.3)));

        audio.insert (audio.end(), note.begin(), note.end());
        return audio;
    }

    // True where the frame is zero itself or differs in sign from either neighbour; a neighbour of
    // zero counts as positive. Both neighbours may be read, so the frame must be neither the first
    // nor the last.
    bool onZeroCrossing (const std::vector<float>& audio, juce::int64 frame)
    {
        const auto at = audio[(size_t) frame];
        const auto crosses = [at] (float other) { return at == 0.0f || (at < 0.0f) != (other < 0.0f); };
        return crosses (audio[(size_t) frame - 1]) || crosses (audio[(size_t) frame + 1]);
    }
} // namespace

TEST (LeadingSilence, PlaysFromJustBeforeTheFirstAudibleFrameOnAZeroCrossing)
{
    struct Case
    {
        const char* what;
        Lead lead;
        juce::int64 soundFrom; ///< the first frame of sound; -1 where nothing is to be trimmed
    };

    // Starts from the default Lead and applies one change, so each case spells out only what sets
    // it apart.
    const auto lead = [] (auto change)
    {
        Lead l;
        change (l);
        return l;
    };

    // The quiet attack and the fade keep 13230 as their first frame of sound. After the quiet
    // attack the full note comes only at 13230 + 3528 = 16758, so a search that waited for the
    // loud part would land well past the bound.
    const Case cases[] = {
        { "300 ms of silence, then the note", Lead {}, 13230 },
        { "the silence with hiss 70 dB down", lead ([] (Lead& l) { l.hissLevel = 0.0003; }), 13230 },
        { "a quiet attack 40 dB under the note before it",
          lead (
              [] (Lead& l)
              {
                  l.quietSeconds = 0.08;
                  l.quietLevel = 0.01;
              }),
          13230 },
        { "a note fading in from nothing over 50 ms", lead ([] (Lead& l) { l.fadeInSeconds = 0.05; }), 13230 },
        { "the note at once", lead ([] (Lead& l) { l.silenceSeconds = 0; }), -1 },
        { "3 ms of silence: a few milliseconds are left", lead ([] (Lead& l) { l.silenceSeconds = 0.003; }), -1 },
        { "hiss 50 dB down that never ends", lead ([] (Lead& l) { l.hissLevel = 0.003; }), -1 },
    };

    for (auto& c : cases)
    {
        const auto audio = withLead (c.lead);
        const auto start = findSoundStart (audio, sampleRate);

        // Nothing may be found here; a frame found by mistake is printed, and the case ends before
        // the start is dereferenced.
        if (c.soundFrom < 0)
        {
            EXPECT_FALSE (start.has_value()) << c.what << ": " << start.value_or (-1);
            continue;
        }

        ASSERT_TRUE (start.has_value()) << c.what;
        EXPECT_LT (*start, c.soundFrom) << c.what << ": never inside the attack, however quietly it begins";
        // 12 ms is 528 frames, so a start for sound at 13230 must lie from 12702 up to 13229.
        EXPECT_GE (*start, c.soundFrom - 12 * ms) << c.what << ": just before the sound";
        // The crossing matters where hiss fills the silence, since cutting into a nonzero wave
        // would click. Silence without hiss is let through.
        EXPECT_TRUE (onZeroCrossing (audio, *start) || c.lead.hissLevel == 0) << c.what << ": " << *start;
    }

    EXPECT_FALSE (findSoundStart (std::vector<float> (44100, 0.0f), sampleRate).has_value()) << "silence alone";
    EXPECT_FALSE (findSoundStart ({}, sampleRate).has_value());

    // Read from a file where it is listened to, and not where it is not.
    const auto bytes = toWavFile (withLead (Lead {}));
    // The stream keeps its own copy of the bytes, so each call reads the file afresh and the two
    // differ only in whether it is listened to.
    const auto read = [&bytes] (Listening listening)
    {
        return readSampleFile (std::make_unique<juce::MemoryInputStream> (bytes.data(), bytes.size(), true), listening)
            .soundStart;
    };
    EXPECT_EQ (read (Listening::yes), findSoundStart (withLead (Lead {}), sampleRate));
    EXPECT_FALSE (read (Listening::no).has_value());
}

TEST (LeadingSilence, TheMapStartsEachLateSampleAtItsSoundUnlessTurnedOffOrChosen)
{
    // Makes a reading by hand, with no audio behind it: an opened file of 88200 frames, two
    // seconds at 44.1 kHz.
    const auto reading = [] (const char* name, std::optional<juce::int64> soundStart, std::optional<SampleLoop> loop)
    {
        SampleReading r { name, {} };
        r.file.opened = true;
        r.file.numFrames = 88200;
        r.file.sampleRate = 44100;
        r.file.soundStart = soundStart;
        r.file.loop = loop;
        return r;
    };

    // The checks below pick map lines by this order: Harp C3, E3 and G3 are 0 to 2, the Pad A3
    // pair 3 and 4, the Pad B3 pair 5 and 6. G3's loop starts at 9000, before its sound at 13100.
    const std::vector<SampleReading> readings {
        reading ("Harp C3.wav", 13100, std::nullopt),
        reading ("Harp E3.wav", std::nullopt, std::nullopt),
        reading ("Harp G3.wav", 13100, SampleLoop { 9000, 40000 }),
        reading ("Pad A3 L.wav", 9000, std::nullopt),
        reading ("Pad A3 R.wav", 8700, std::nullopt),
        reading ("Pad B3 L.wav", 9000, std::nullopt),
        reading ("Pad B3 R.wav", 9000, std::nullopt),
    };

    struct Case
    {
        const char* what;
        bool trim;
        std::optional<juce::int64> chosenStart;
        std::optional<juce::int64> c3Start;
        juce::StringArray notices;
    };

    // The seconds are the frame over 44100: 13100 gives 0.297 and 8700 gives 0.197. A start the
    // musician chose brings no notice, so the last case names only the Pad A3 pair.
    const Case cases[] = {
        { "trimmed where the sound starts late, not past a loop's start",
          true,
          std::nullopt,
          13100,
          { "Harp C3.wav: plays from 0.297 s (frame 13100), where its sound starts after silence (--no-trim plays "
            "it from its first frame)",
            "Pad A3 L.wav: plays from 0.197 s (frame 8700), where its sound starts after silence (--no-trim plays "
            "it from its first frame)",
            "Pad A3 R.wav: plays from 0.197 s (frame 8700), where its sound starts after silence (--no-trim plays "
            "it from its first frame)" } },
        { "--no-trim", false, std::nullopt, std::nullopt, {} },
        { "the musician's start over the trim",
          true,
          2000,
          2000,
          { "Pad A3 L.wav: plays from 0.197 s (frame 8700), where its sound starts after silence (--no-trim plays "
            "it from its first frame)",
            "Pad A3 R.wav: plays from 0.197 s (frame 8700), where its sound starts after silence (--no-trim plays "
            "it from its first frame)" } },
    };

    for (auto& c : cases)
    {
        // Made anew for each case, so a start chosen in one does not carry into the next.
        MapOptions options;
        options.mode = MapMode::names;
        options.checkPitch = false;
        options.trimSilence = c.trim;

        if (c.chosenStart.has_value())
            options.sampleChoices["Harp C3.wav"].start = c.chosenStart;

        // A loop chosen to start before the sound keeps the whole file, as the file's own loop does.
        options.sampleChoices["Pad B3 L.wav"].loopStart = 100;
        options.sampleChoices["Pad B3 L.wav"].loopEnd = 80000;

        const auto map = mapSamples (readings, options);
        EXPECT_EQ (map.lines[0].entry.start, c.c3Start) << c.what;
        // A chosen start outranks one heard in the audio, and the line records which of them it
        // was.
        EXPECT_EQ (map.lines[0].start,
                   c.chosenStart ? ValueSource::choice
                   : c.c3Start   ? ValueSource::audio
                                 : ValueSource::none)
            << c.what;
        EXPECT_FALSE (map.lines[1].entry.start.has_value()) << c.what;
        EXPECT_FALSE (map.lines[2].entry.start.has_value()) << c.what << ": its loop starts before its sound";

        // A stereo pair's halves start together, or not at all where one may not be trimmed.
        ASSERT_EQ (map.lines.size(), 7u) << c.what;
        // The halves' sounds start at 9000 and 8700; both take the earlier, so neither loses any
        // of its attack.
        EXPECT_EQ (map.lines[3].entry.start, c.trim ? std::optional<juce::int64> (8700) : std::nullopt) << c.what;
        EXPECT_EQ (map.lines[4].entry.start, map.lines[3].entry.start) << c.what;
        EXPECT_FALSE (map.lines[5].entry.start.has_value() || map.lines[6].entry.start.has_value()) << c.what;
        // The whole list is compared, so a notice for a sample that is not trimmed fails too.
        EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::notice), c.notices) << c.what;
    }
}

// What sorvane-batch writes for a sample recorded late, and that the render of it sounds at once.
TEST (LeadingSilence, TheProgramWritesTheStartAndItsRenderSoundsAtOnce)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Late");
    const auto bytes = toWavFile (withLead (Lead {}));
    ASSERT_TRUE (folder.getChildFile ("Late A3.wav").replaceWithData (bytes.data(), bytes.size()));
    const auto start = findSoundStart (withLead (Lead {}), sampleRate);
    ASSERT_TRUE (start.has_value());

    auto run = runBatchProcess ({ "--map=names", "--dry-run", "Late" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_NE (run.err.find ("Late A3.wav: plays from 0.29"), std::string::npos) << run.out << run.err;

    // The trimmed run comes first and both write Late.dspreset, so the second passes only if the
    // preset is written again without its start.
    for (const auto& [trim, expected] :
         { std::pair<bool, std::string> { true, "start= \"" + std::to_string (*start) + "\"" }, { false, "" } })
    {
        std::vector<std::string> arguments { "--map=names", "Late" };

        if (! trim)
            arguments.insert (arguments.begin(), "--no-trim");

        run = runBatchProcess (arguments, temp.get());
        ASSERT_EQ (run.status, 0) << run.err;
        const auto preset = folder.getChildFile ("Late.dspreset").loadFileAsString().toStdString();
        EXPECT_EQ (preset.find (" start=") != std::string::npos, trim) << preset;

        if (trim)
        {
            EXPECT_NE (preset.find (expected), std::string::npos) << preset;
        }

        // Rendered, the note sounds within its first 15 ms where trimmed, and not where kept whole.
        run = runBatchProcess ({ "--render=A3:127:0.5", "--release=0", "--output=late.wav", "Late/Late.dspreset" },
                               temp.get());
        ASSERT_EQ (run.status, 0) << run.err;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (temp.get().getChildFile ("late.wav").createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        // 661 frames are 15 ms at 44.1 kHz. A start at most 528 frames early still leaves over 130
        // frames of the note in them, while the untrimmed file has 13230 frames of silence first.
        juce::AudioBuffer<float> audio (1, 661);
        reader->read (&audio, 0, 661, 0, true, false);
        EXPECT_EQ (audio.getMagnitude (0, 0, 661) > 0.1f, trim) << "the first 15 ms, trimmed: " << trim;
    }
}
