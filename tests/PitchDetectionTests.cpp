// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "analysis/PitchDetection.h"
#include "engine/SampleFileReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace sorvane;

using namespace SynthesisedSounds;

namespace
{
    std::optional<SamplePitch> detect (const std::vector<float>& samples)
    {
        return detectPitch (samples.data(), (int) samples.size(), sampleRate);
    }

    // The bytes are copied into the stream, so a temporary string may be passed. Going through the
    // file reader tests header parsing and the choice of window along with the detection.
    std::optional<SamplePitch> detectInFile (const std::string& bytes)
    {
        return sorvane::readSampleFile (std::make_unique<juce::MemoryInputStream> (bytes.data(), bytes.size(), true),
                                        sorvane::Listening::yes)
            .pitch;
    }

    // The text begins with the note and a space, so tests that compare its first three characters
    // with "57 " accept note 57 at any number of cents.
    std::string describe (const std::optional<SamplePitch>& pitch)
    {
        return pitch.has_value() ? std::to_string (pitch->note) + " " + std::to_string (pitch->cents) + " cents"
                                 : "no pitch";
    }
} // namespace

TEST (PitchDetection, FindsTheNoteAndCentsOfTonesAsInstrumentsShapeThem)
{
    struct Case
    {
        const char* what;
        Tone tone;
    };

    const auto tone = [] (double midi)
    {
        Tone t;
        t.midi = midi;
        return t;
    };

    // The tone comes in by value, so the change is made to a copy, which is then returned for use
    // in the table.
    const auto with = [] (Tone t, auto change)
    {
        change (t);
        return t;
    };

    const Case cases[] = {
        { "the lowest piano key", tone (21) },
        { "a cello's low C", tone (36) },
        { "middle C", tone (60) },
        { "middle C, 20 cents sharp", tone (60.2) },
        { "A4, 30 cents flat", tone (68.7) },
        { "a flute's high note", tone (96) },
        { "the highest piano key", tone (108) },
        { "no fundamental at all", with (tone (48), [] (Tone& t) { t.fundamental = 0; }) },
        { "a weak fundamental", with (tone (43), [] (Tone& t) { t.fundamental = 0.1; }) },
        { "stretched partials, as a piano's", with (tone (40), [] (Tone& t) { t.stretch = 0.0001; }) },
        { "vibrato of 30 cents", with (tone (64), [] (Tone& t) { t.vibratoCents = 30; }) },
        { "an attack transient and a decay",
          with (tone (52),
                [] (Tone& t)
                {
                    t.attackNoise = 0.8;
                    t.decaySeconds = 1.2;
                }) },
        { "in noise", with (tone (72), [] (Tone& t) { t.noise = 0.05; }) },
        { "a short sample", with (tone (67), [] (Tone& t) { t.seconds = 0.4; }) },
        { "a high note without its fundamental", with (tone (101.3), [] (Tone& t) { t.fundamental = 0; }) },
        { "a piano's stretched treble", with (tone (97.2), [] (Tone& t) { t.stretch = 0.0015; }) },
        { "a low note in loud noise", with (tone (23.1), [] (Tone& t) { t.noise = 0.15; }) },
    };

    for (auto& c : cases)
    {
        const auto pitch = detect (synthesise (c.tone));
        // Stops at the first case without a pitch, since the lines below read the note through the
        // optional.
        ASSERT_TRUE (pitch.has_value()) << c.what;
        // The nearest whole note is expected and the rest is in cents: 68.7 rounds to 69, which
        // leaves -0.3 * 100 = -30 cents, give or take 5.
        const auto nearest = (int) std::lround (c.tone.midi);
        EXPECT_EQ (pitch->note, nearest) << c.what << ": " << describe (pitch);
        EXPECT_NEAR (pitch->cents, (c.tone.midi - nearest) * 100.0, 5.0) << c.what << ": " << describe (pitch);
    }
}

TEST (PitchDetection, SaysWhereTheAudioBearsOutTheOctaveAboveOrBelow)
{
    struct Case
    {
        const char* what;
        double evenPartials, fundamental;
        bool octaveHigher;
    };

    const Case cases[] = {
        { "a plain tone", 1.0, 1.0, false },
        { "a clarinet's odd partials", 0.05, 1.0, false },
        { "an organ's 16-foot stop with its 8-foot", 3.0, 1.0, true },
        { "the two stops, the 8-foot just stronger", 2.0, 1.0, true },
    };

    for (auto& c : cases)
    {
        Tone tone;
        tone.midi = 48;
        tone.evenPartials = c.evenPartials;
        tone.fundamental = c.fundamental;
        const auto pitch = detect (synthesise (tone));
        ASSERT_TRUE (pitch.has_value()) << c.what;
        EXPECT_EQ (pitch->note, 48) << c.what << ": " << describe (pitch);
        EXPECT_EQ (pitch->mayBeOctaveHigher, c.octaveHigher) << c.what << ": " << describe (pitch);
    }
}

TEST (PitchDetection, GivesNoPitchWhereThereIsNone)
{
    Tone brief;
    brief.seconds = 0.06;

    const std::pair<const char*, std::vector<float>> cases[] = {
        { "silence", std::vector<float> (88200, 0.0f) },
        { "white noise", noise (2.0, 0.5, 0, 7) },
        { "a snare's burst of noise", noise (1.0, 0.9, 0.4, 11) },
        { "a cymbal's long noise", noise (2.0, 0.6, 3.0, 13) },
        { "clicks", clicks (2.0, 4) },
        { "a tone too short to tell", synthesise (brief) },
        { "nothing at all", {} },
    };

    for (auto& [what, samples] : cases)
        EXPECT_FALSE (detect (samples).has_value()) << what << ": " << describe (detect (samples));
}

TEST (PitchDetection, ReadsAWindowOfAnyWavAiffOrFlacAndSurvivesHostileAudio)
{
    using namespace SampleFileBytes;
    Tone a3;
    a3.midi = 57;
    a3.seconds = 3.0;
    const auto tone = synthesise (a3);
    const auto wav = toWavFile (tone);

    EXPECT_EQ (describe (detectInFile (wav)).substr (0, 3), "57 ");

    // Other layouts of the same tone: 8-bit, 24-bit and 32-bit float, stereo and many channels.
    const auto layout = [&tone] (unsigned formatTag, unsigned channels, unsigned bits, bool poisoned = false)
    {
        std::string data;

        for (size_t i = 0; i < tone.size(); ++i)
        {
            for (unsigned c = 0; c < channels; ++c)
            {
                const auto value = tone[i];

                if (formatTag == 3)
                {
                    auto sample = poisoned && i % 3 == 0 ? std::nanf ("") : value;
                    unsigned bitsOf;
                    std::memcpy (&bitsOf, &sample, 4);
                    data += littleEndian (bitsOf, 4);
                }
                else if (bits == 8)
                {
                    data += (char) (unsigned char) std::lround (128 + 127 * value);
                }
                else
                {
                    data += littleEndian ((unsigned) std::lround (value * 8388607.0) & 0xffffffu, 3);
                }
            }
        }

        const auto blockAlign = channels * bits / 8;
        const auto format = riffChunk ("fmt ",
                                       littleEndian (formatTag, 2) + littleEndian (channels, 2)
                                           + littleEndian (44100, 4) + littleEndian (44100 * blockAlign, 4)
                                           + littleEndian (blockAlign, 2) + littleEndian (bits, 2));
        return wavFile ({ format, riffChunk ("data", data) });
    };

    EXPECT_EQ (describe (detectInFile (layout (1, 1, 8))).substr (0, 3), "57 ");
    EXPECT_EQ (describe (detectInFile (layout (1, 2, 24))).substr (0, 3), "57 ");
    EXPECT_EQ (describe (detectInFile (layout (3, 1, 32))).substr (0, 3), "57 ");
    EXPECT_EQ (describe (detectInFile (layout (1, 12, 24))).substr (0, 3), "57 ");

    // A FLAC stream is heard through the framework's FLAC reader, and one whose STREAMINFO claims
    // far more frames than it holds is heard from those it holds, and read no further than the window.
    std::vector<int> flacSamples;

    for (auto value : tone)
        flacSamples.push_back ((int) std::lround (value * 32767.0));

    EXPECT_EQ (describe (detectInFile (flacFile (flacSamples))).substr (0, 3), "57 ");
    EXPECT_EQ (describe (detectInFile (flacFile (flacSamples, 1, {}, 0xfffffffffull))).substr (0, 3), "57 ");

    // Not a number every third sample is silence there, never a crash or a wild pitch.
    const auto poisoned = detectInFile (layout (3, 1, 32, true));
    EXPECT_TRUE (! poisoned.has_value() || poisoned->note == 57) << describe (poisoned);

    // Cut short, declared far longer than it is, or with no frames at all: no crash, no hang.
    EXPECT_FALSE (detectInFile (wav.substr (0, 200)).has_value());
    const auto claimed = wavFile ({ wavFormatChunk(), riffChunk ("data", wav.substr (44, 88200), 0x7ffffff0u) });
    EXPECT_EQ (describe (detectInFile (claimed)).substr (0, 3), "57 ");
    EXPECT_FALSE (detectInFile (wavFile ({ wavFormatChunk(), wavDataChunk (0) })).has_value());
    EXPECT_FALSE (detectInFile ("not audio at all").has_value());

    // An AIFF header may claim any sample size; frames larger than the reader's buffer would have
    // it read forever.
    const std::string sampleRate44k { 0x40, 0x0e, (char) 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    const auto hugeFrames =
        aiffFile ({ aiffChunk ("COMM", bigEndian (4, 2) + bigEndian (100, 4) + bigEndian (20037, 2) + sampleRate44k),
                    aiffSoundChunk (100) });
    EXPECT_FALSE (detectInFile (hugeFrames).has_value());

    // A 4 GiB file, sparse on disk, takes no longer than a short one: only the window is read.
    ScopedTempFolder temp;
    const auto huge = temp.get().getChildFile ("Huge.wav");
    const auto header = wavFile ({ wavFormatChunk(), riffChunk ("data", {}, 0xfffffe00u) });

    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        out.write (header.data(), header.size());
        out.write (wav.data() + 44, wav.size() - 44);
        ASSERT_TRUE (out.setPosition ((juce::int64) header.size() + 0xfffffe00u - 1));
        out.writeByte (0);
    }

    EXPECT_EQ (describe (sorvane::readSampleFile (huge, sorvane::Listening::yes).pitch).substr (0, 3), "57 ");
}

namespace
{
    // An ensemble of voices a few cents apart around its centre, each with its own slow vibrato and
    // its own strengths of partials, as the singers of a choir differ. Made here, as no tone of
    // SynthesisedSounds has more than one voice.
    std::vector<float> sing (double centreMidi, const std::vector<double>& detuneCents)
    {
        const auto numFrames = (int) (2.5 * sampleRate);
        std::vector<float> sound ((size_t) numFrames, 0.0f);
        std::uint32_t seed = 12345;
        const auto random = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return (double) (seed >> 8) / (double) (1u << 24);
        };

        for (size_t v = 0; v < detuneCents.size(); ++v)
        {
            const auto hz = 440.0 * std::pow (2.0, (centreMidi - 69.0 + detuneCents[v] / 100.0) / 12.0);
            const auto vibratoHz = 4.5 + random(), vibratoCents = 8.0 * random(), vibratoPhase = 6.28 * random();

            for (int k = 1; k <= 10; ++k)
            {
                if (k * hz > sampleRate * 0.45)
                    break;

                const auto level = (0.3 + random()) / k;
                double phase = 6.28 * random();

                for (int i = 0; i < numFrames; ++i)
                {
                    const auto cents = vibratoCents * std::sin (6.28318 * vibratoHz * i / sampleRate + vibratoPhase);
                    phase +=
                        2.0 * juce::MathConstants<double>::pi * k * hz * std::pow (2.0, cents / 1200.0) / sampleRate;
                    sound[(size_t) i] += (float) (level * std::sin (phase));
                }
            }
        }

        const auto peak = *std::max_element (
            sound.begin(), sound.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });

        for (auto& x : sound)
            x *= 0.5f / std::abs (peak);

        return sound;
    }
} // namespace

// The centre of many voices, none of them at it.
TEST (PitchDetection, FindsAnEnsemblesCentre)
{
    struct Case
    {
        const char* what;
        std::vector<float> sound;
        double midi;
    };

    const Case cases[] = {
        { "a choir of six voices around A3", sing (57, { -14, -7, -2, 4, 8, 11 }), 57.0 },
        { "a section of four around E4", sing (64, { -9, -4, 5, 8 }), 64.0 },
        { "a choir of five around D5", sing (74, { -12, -3, 0, 6, 9 }), 74.0 },
    };

    for (auto& c : cases)
    {
        const auto heard = listenToStart (c.sound, sampleRate).pitch;
        ASSERT_TRUE (heard.has_value()) << c.what;
        EXPECT_NEAR (heard->note + heard->cents / 100.0, c.midi, 0.05) << c.what << ": " << describe (heard);
    }
}

namespace
{
    // An organ's stops as sines on the series of the lowest one's pitch: {harmonic, level} pairs,
    // held, or dying away in decaySeconds to 60 dB down, as a struck bar's partials do.
    std::vector<float>
        drawStops (double lowestMidi, const std::vector<std::pair<int, double>>& stops, double decaySeconds = 0)
    {
        const auto numFrames = (int) (2.5 * sampleRate);
        const auto hz = 440.0 * std::pow (2.0, (lowestMidi - 69.0) / 12.0);
        std::vector<float> sound ((size_t) numFrames, 0.0f);
        double total = 0;

        for (auto& [harmonic, level] : stops)
            total += level;

        for (int i = 0; i < numFrames; ++i)
        {
            const auto t = i / sampleRate;
            const auto envelope = decaySeconds > 0 ? std::pow (10.0, -3.0 * t / decaySeconds) : 1.0;
            double x = 0;

            for (auto& [harmonic, level] : stops)
                x += level * std::sin (2.0 * juce::MathConstants<double>::pi * harmonic * hz * t + harmonic);

            sound[(size_t) i] = (float) (0.5 * envelope * x / total);
        }

        return sound;
    }
} // namespace

// An organ's 16-foot stop sounds an octave under the key, which the 8-foot and the stops above it
// name; the same partials struck and dying away are heard from the lowest, and a tone that lacks
// only its fundamental keeps the pitch its odd partials give it.
TEST (PitchDetection, HearsAnOrgansSixteenFootStopAtItsEightFoot)
{
    struct Case
    {
        const char* what;
        std::vector<float> sound;
        double midi;
    };

    // 16', 8', 5 1/3', 4', 2 2/3' and 2' drawn, on the series of C2.
    const std::vector<std::pair<int, double>> drawbars = { { 1, 0.7 },  { 2, 1.0 },   { 3, 0.5 },
                                                           { 4, 0.5 },  { 6, 0.5 },   { 8, 0.85 },
                                                           { 10, 0.3 }, { 12, 0.35 }, { 16, 0.37 } };
    Tone withoutFundamental;
    withoutFundamental.midi = 48;
    withoutFundamental.fundamental = 0;

    const Case cases[] = {
        { "a tonewheel organ's drawbars with the 16-foot", drawStops (36, drawbars), 48.0 },
        { "a pipe organ's mixture without the 16-foot's own pipe",
          drawStops (45, { { 2, 1.0 }, { 3, 0.4 }, { 4, 0.6 }, { 6, 0.4 }, { 8, 0.5 } }),
          57.0 },
        { "the 8-foot and 4-foot alone", drawStops (48, { { 1, 1.0 }, { 2, 0.8 } }), 48.0 },
        { "the drawbars' partials struck and dying away", drawStops (36, drawbars, 1.0), 36.0 },
        { "a plain tone without its fundamental", synthesise (withoutFundamental), 48.0 },
    };

    for (auto& c : cases)
    {
        const auto heard = listenToStart (c.sound, sampleRate).pitch;
        ASSERT_TRUE (heard.has_value()) << c.what;
        EXPECT_NEAR (heard->note + heard->cents / 100.0, c.midi, 0.05) << c.what << ": " << describe (heard);
    }
}

namespace
{
    // A tone of six partials falling 60 dB in decaySeconds (0 holds it), whose pitch glides
    // glideCents sharp from glideFrom seconds on, as a pizzicato's tail drifts, and with a stray
    // partial at strayHarmonic times its pitch, strayCents off, as a pad's detuned layer adds one.
    struct Pluck
    {
        double midi = 69, decaySeconds = 0, glideCents = 0, glideFrom = 0;
        int strayHarmonic = 0;
        double strayCents = 0, strayLevel = 0;
    };

    std::vector<float> pluck (const Pluck& p)
    {
        const auto numFrames = (int) (1.6 * sampleRate);
        const auto hz = 440.0 * std::pow (2.0, (p.midi - 69.0) / 12.0);
        std::vector<float> sound ((size_t) numFrames, 0.0f);
        double phase = 0;

        for (int i = 0; i < numFrames; ++i)
        {
            const auto t = i / sampleRate;
            const auto glide = t > p.glideFrom ? p.glideCents * juce::jmin (1.0, (t - p.glideFrom) / 0.4) : 0.0;
            phase += 2.0 * juce::MathConstants<double>::pi * hz * std::pow (2.0, glide / 1200.0) / sampleRate;
            double x = 0;

            for (int k = 1; k <= 6; ++k)
                x += std::sin (k * phase) / k;

            if (p.strayHarmonic > 0)
                x += p.strayLevel
                     * std::sin (2.0 * juce::MathConstants<double>::pi * p.strayHarmonic * hz
                                 * std::pow (2.0, p.strayCents / 1200.0) * t);

            const auto envelope = p.decaySeconds > 0 ? std::pow (10.0, -3.0 * t / p.decaySeconds) : 1.0;
            sound[(size_t) i] = (float) (0.3 * envelope * x);
        }

        return sound;
    }
} // namespace

// A pluck's note is its body's, however its tail drifts; a partial far off the series is left out.
TEST (PitchDetection, HearsAPlucksBodyAndLeavesOutAPartialOffTheSeries)
{
    struct Case
    {
        const char* what;
        Pluck pluck;
    };

    const auto with = [] (auto change)
    {
        Pluck p;
        change (p);
        return p;
    };

    const Case cases[] = {
        { "a pizzicato whose tail drifts 30 cents sharp",
          with (
              [] (Pluck& p)
              {
                  p.midi = 78;
                  p.decaySeconds = 1.0;
                  p.glideCents = 30;
                  p.glideFrom = 0.35;
              }) },
        { "a held tone with a stray partial 44 cents flat of its 11th",
          with (
              [] (Pluck& p)
              {
                  p.midi = 76;
                  p.strayHarmonic = 11;
                  p.strayCents = -44;
                  p.strayLevel = 0.3;
              }) },
    };

    for (auto& c : cases)
    {
        const auto heard = listenToStart (pluck (c.pluck), sampleRate).pitch;
        ASSERT_TRUE (heard.has_value()) << c.what;
        EXPECT_NEAR (heard->note + heard->cents / 100.0, c.pluck.midi, 0.02) << c.what << ": " << describe (heard);
    }
}
