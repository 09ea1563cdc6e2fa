// SPDX-License-Identifier: GPL-3.0-or-later
// The seam of a loop measured, loops found in sustained tones and refused in decaying ones, and
// clicking loops mended, on sounds the tests make themselves.
#include "SynthesisedSounds.h"

#include "analysis/LoopFinder.h"
#include "mapping/SampleMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
    using sorvane::LoopAudio;
    using sorvane::LoopSpan;

    // The tests' sounds are made at this rate, and it must be the one handed to the finder, or
    // periods and lengths in seconds would come out wrong.
    constexpr double rate = SynthesisedSounds::sampleRate;

    // The channels are held by reference: the audio reads them where they are.
    LoopAudio audioOf (std::initializer_list<std::reference_wrapper<const std::vector<float>>> channels)
    {
        LoopAudio audio;

        for (auto& channel : channels)
            audio.channels.push_back (channel.get().data());

        // The first channel gives the length for all, so the list must not be empty and no other
        // channel may be shorter.
        audio.numFrames = (juce::int64) channels.begin()->get().size();
        return audio;
    }

    // For a set of channels whose number is known only at run time. Only pointers to the samples
    // are kept, so the vectors must outlive the LoopAudio and not be resized while it is in use.
    LoopAudio audioOf (const std::vector<std::vector<float>>& channels)
    {
        LoopAudio audio;

        for (auto& channel : channels)
            audio.channels.push_back (channel.data());

        audio.numFrames = (juce::int64) channels.front().size();
        return audio;
    }

    // The level is the peak, the phase is in radians, and a part of a frame is cut off the length:
    // 0.3 seconds give 13230 frames.
    std::vector<float> sine (double hertz, double seconds, double level = 0.5, double phase = 0)
    {
        std::vector<float> samples ((size_t) (seconds * rate));

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] =
                (float) (level * std::sin (juce::MathConstants<double>::twoPi * hertz * (double) i / rate + phase));

        return samples;
    }

    // What a sampler plays of a loop after its first pass: the loop over and over.
    std::vector<float> playLooped (const std::vector<float>& samples, LoopSpan loop, int passes)
    {
        // The frames before the loop are played once, then each pass adds the loop from start to
        // end. The end is a frame of the loop, hence the + 1 for insert, which stops short of its
        // last iterator. Pass n, counted from 0, so begins at start + n * length.
        std::vector<float> played (samples.begin(), samples.begin() + (std::ptrdiff_t) loop.start);

        for (int pass = 0; pass < passes; ++pass)
            played.insert (played.end(),
                           samples.begin() + (std::ptrdiff_t) loop.start,
                           samples.begin() + (std::ptrdiff_t) loop.end + 1);

        return played;
    }
} // namespace

TEST (LoopSeam, CallsCleanAWholeNumberOfPeriodsAndClicksAnEndOneFrameOffOrAStep)
{
    // 441 Hz and 2205 Hz have periods of exactly 100 and 20 frames at 44.1 kHz.
    const auto low = sine (441.0, 1.0), high = sine (2205.0, 1.0, 0.5, 0.3);
    auto stepped = low;

    // Everything from frame 30000 on is raised by 0.2. A loop from 10000 to 39999 still holds 300
    // whole periods, so only the jump back down at the wrap can make it click.
    for (size_t i = 30000; i < stepped.size(); ++i)
        stepped[i] += 0.2f;

    auto louder = low;

    // The gain climbs from 1 to 2 over the second. Between frames 4000 and 39999 it goes from
    // about 1.09 to 1.91, nearly 5 dB, so the wrap meets the right phase at the wrong size.
    for (size_t i = 0; i < louder.size(); ++i)
        louder[i] *= (float) (1.0 + (double) i / (double) louder.size());

    // The samples are held by reference, so the sounds above must outlive the table. Clicking and
    // being clean are asked separately, because a seam may do neither: noise can wrap without a
    // click and still not match.
    struct Case
    {
        const char* what;
        const std::vector<float>& samples;
        LoopSpan loop;
        double period;
        bool clicks, clean;
    };

    // The loops count their end frame: 10000 to 29999 is 20000 frames, 200 periods of 100.
    // Starting at 10025 is a quarter of a period in, at a peak of the wave, and must be as clean.
    // A period of 0 stands for a pitch not known. For the high tone one frame is a twentieth of a
    // cycle, against a hundredth for the low one.
    const Case cases[] = {
        { "low, whole periods", low, { 10000, 29999 }, 100.0, false, true },
        { "low, one frame long", low, { 10000, 30000 }, 100.0, true, false },
        { "low, one frame short", low, { 10000, 29998 }, 100.0, true, false },
        { "low, whole periods off a zero crossing", low, { 10025, 30024 }, 100.0, false, true },
        { "low, unknown pitch", low, { 10000, 29999 }, 0.0, false, true },
        { "high, whole periods", high, { 10003, 30002 }, 20.0, false, true },
        { "high, one frame long", high, { 10003, 30003 }, 20.0, true, false },
        { "a step of the level inside the loop", stepped, { 10000, 39999 }, 100.0, true, false },
        { "a swell of the level", louder, { 4000, 39999 }, 100.0, true, false },
    };

    for (auto& c : cases)
    {
        const auto measure = sorvane::measureSeam (audioOf ({ c.samples }), c.loop, c.period);
        ASSERT_TRUE (measure.has_value()) << c.what;
        EXPECT_EQ (measure->clicks(), c.clicks)
            << c.what << ": step " << measure->step << ", of level " << measure->stepOfLevel;
        EXPECT_EQ (measure->isClean(), c.clean)
            << c.what << ": level " << measure->levelDecibels << " dB, spectrum " << measure->spectrum;
    }

    // The sound has 44100 frames and the loop ends at 50000. The answer is then no measure at all,
    // so callers must check for one before using it.
    EXPECT_FALSE (sorvane::measureSeam (audioOf ({ low }), { 40000, 50000 }, 100.0).has_value())
        << "a loop past the audio";
}

TEST (LoopSeam, TakesTheWorstOfTheChannels)
{
    const auto clean = sine (441.0, 1.0);
    auto stepped = clean;

    // The offset starts inside the loop and in one channel only, so the pair clicks on one side
    // alone.
    for (size_t i = 25000; i < stepped.size(); ++i)
        stepped[i] += 0.2f;

    const LoopSpan loop { 10000, 39999 };
    // The clean pair comes first to show that the loop itself is sound: 10000 to 39999 holds 300
    // whole periods. The click in the next check can then come only from the second channel.
    EXPECT_FALSE (sorvane::measureSeam (audioOf ({ clean, clean }), loop, 100.0)->clicks());
    EXPECT_TRUE (sorvane::measureSeam (audioOf ({ clean, stepped }), loop, 100.0)->clicks());
}

TEST (LoopFinder, FindsASeamlessLoopOfWholePeriodsInASustainedTone)
{
    SynthesisedSounds::Tone tone;
    tone.seconds = 3.0;
    tone.midi = 57; // 220 Hz: a period of 200.45 frames
    tone.vibratoCents = 15;
    tone.vibratoHz = 5;
    tone.decaySeconds = 60; // a slow fall, a decibel a second
    tone.attackNoise = 0.1;
    const auto mono = SynthesisedSounds::synthesise (tone);

    // A stereo file whose channels differ: the right a little later and softer.
    std::vector<float> right (mono.size());

    // The right channel lags by 7 frames and is 0.7 as loud, its first 7 frames staying silent.
    // The two cross zero at different frames, so one loop has to suit both by holding whole
    // periods.
    for (size_t i = 7; i < mono.size(); ++i)
        right[i] = 0.7f * mono[i - 7];

    for (const auto& channels :
         { std::vector<std::vector<float>> { mono }, std::vector<std::vector<float>> { mono, right } })
    {
        const auto audio = audioOf (channels);
        const auto search = sorvane::findLoop (audio, rate);
        const auto what = std::to_string (channels.size()) + " channel(s)";

        ASSERT_EQ (search.outcome, sorvane::LoopSearch::Outcome::found) << what;
        // A quarter of a second is 11025 frames, the least length accepted here, and the start
        // must lie past frame 2205, 0.05 seconds in, clear of the noisy attack.
        EXPECT_GE (search.loop.getLength(), (juce::int64) (0.25 * rate)) << what;
        EXPECT_GT (search.loop.start, (juce::int64) (0.05 * rate)) << what << ": after the attack";
        EXPECT_NEAR (search.periodFrames, rate / 220.0, 0.5) << what;

        // The cycles the tone goes through in the loop, as its vibrato bends them: the loop holds
        // a whole number of them, so that it does not bend the note.
        double cycles = 0;

        // Adds up the share of a cycle each frame advances, its bent frequency divided by the
        // rate. The sum runs one frame past the end because the wrap stands in for that step: the
        // frame after the end is the start again. Without vibrato, a loop of 20045 frames would
        // give 20045 * 220 / 44100, or 100.0 cycles.
        for (auto i = search.loop.start + 1; i <= search.loop.end + 1; ++i)
            cycles += 220.0
                      * std::pow (
                          2.0, 15.0 / 1200.0 * std::sin (juce::MathConstants<double>::twoPi * 5.0 * (double) i / rate))
                      / rate;

        // A tenth of a cycle is allowed either way. A loop with a fraction of a cycle left over
        // would have to jump in phase at every wrap.
        EXPECT_NEAR (cycles, std::round (cycles), 0.1) << what << ": " << cycles << " cycles";
        EXPECT_TRUE (search.seam.isClean())
            << what << ": step " << search.seam.step << ", of level " << search.seam.stepOfLevel << ", level "
            << search.seam.levelDecibels << ", spectrum " << search.seam.spectrum;
        EXPECT_EQ (search.loop.crossfade, 0) << what;

        // Played on past its end, no wrap moves further from one frame to the next than the loop's
        // own waveform does anywhere, but for the fraction of a frame that its phase may be off.
        for (auto& channel : channels)
        {
            const auto played = playLooped (channel, search.loop, 4);
            float within = 0;

            // The yardstick is taken from each channel by itself, as the softer right one moves
            // less per frame and needs the tighter bound.
            for (auto i = search.loop.start + 1; i <= search.loop.end; ++i)
                within = std::max (within, std::abs (channel[(size_t) i] - channel[(size_t) i - 1]));

            // Pass 0 is entered from the audio just before the loop, as in the file, so the first
            // wrap is the start of pass 1.
            for (int pass = 1; pass < 4; ++pass)
            {
                // For a loop from 10000 to 29999 the wraps fall at 30000, 50000 and 70000. Frame
                // 30000 then plays sample 10000, right after sample 29999.
                const auto wrap = (size_t) (search.loop.start + pass * search.loop.getLength());
                EXPECT_LE (std::abs (played[wrap] - played[wrap - 1]), within * (1.0 + sorvane::SeamLimits::step))
                    << what << ", wrap " << pass;
            }
        }
    }
}

TEST (LoopFinder, FindsNoLoopInADecayOrSilenceAndSaysWhy)
{
    SynthesisedSounds::Tone pluck;
    pluck.decaySeconds = 1.2;
    pluck.attackNoise = 0.3;

    // The samples are held by value here, since the table makes its sounds in place and nothing
    // else keeps them alive.
    struct Case
    {
        const char* what;
        std::vector<float> samples;
        sorvane::LoopSearch::Outcome outcome;
    };

    // Each refusal has an outcome of its own, so that the user can be told why. Silence is a
    // second of zeros and must come back as an answer like the others, and the short tone is
    // steady but has only 13230 frames.
    const Case cases[] = {
        { "a pluck", SynthesisedSounds::synthesise (pluck), sorvane::LoopSearch::Outcome::decays },
        { "a snare", SynthesisedSounds::noise (1.0, 0.5, 0.3), sorvane::LoopSearch::Outcome::decays },
        { "silence", std::vector<float> (44100), sorvane::LoopSearch::Outcome::silent },
        { "a tone too short", sine (441.0, 0.3), sorvane::LoopSearch::Outcome::tooShort },
    };

    for (auto& c : cases)
        EXPECT_EQ (sorvane::findLoop (audioOf ({ c.samples }), rate).outcome, c.outcome) << c.what;
}

TEST (LoopFinder, CrossfadesALoopWhereNoSeamIsClean)
{
    // A breathy sustain: the noise does not repeat, so the waveform matches about no seam, however
    // small a step one may take by chance.
    const auto breath = SynthesisedSounds::noise (2.0, 0.3, 0);
    const auto search = sorvane::findLoop (audioOf ({ breath }), rate);

    ASSERT_EQ (search.outcome, sorvane::LoopSearch::Outcome::found);
    // A loop is still found where nothing repeats, but its crossfade has to fit: above zero,
    // shorter than the loop, and no longer than the audio before the start. With a start at 5000,
    // a crossfade of 6000 would reach back before the first frame.
    EXPECT_GT (search.loop.crossfade, 0);
    EXPECT_LT (search.loop.crossfade, search.loop.getLength());
    EXPECT_LE (search.loop.crossfade, search.loop.start) << "the crossfade plays the audio before the loop";
}

TEST (LoopFinder, MendsALoopOneFrameOffAndCrossfadesOneWithNoCleanSeamNear)
{
    SynthesisedSounds::Tone tone;
    tone.seconds = 2.0;
    tone.midi = 64;
    const auto samples = SynthesisedSounds::synthesise (tone);
    const auto audio = audioOf ({ samples });
    // The finder's own clean loop is the starting point for the damage done below, so what is
    // wrong with each loop is known exactly.
    const auto found = sorvane::findLoop (audio, rate);
    ASSERT_EQ (found.outcome, sorvane::LoopSearch::Outcome::found);
    ASSERT_TRUE (found.seam.isClean());

    auto offByOne = found.loop;
    // The end is played, so this makes the loop one frame longer. The click is asserted before
    // mending, to be sure there is something to mend.
    ++offByOne.end;
    ASSERT_TRUE (sorvane::measureSeam (audio, offByOne, found.periodFrames)->clicks());

    const auto mend = sorvane::mendLoop (audio, offByOne, rate);
    EXPECT_TRUE (mend.moved);
    EXPECT_TRUE (mend.seam.isClean());
    EXPECT_EQ (mend.loop.crossfade, 0);
    // Three periods for each end, six in all, limit how far the two ends may move together. Note
    // 64 has a period of about 133.8 frames, which allows some 803.
    EXPECT_LE (std::abs (mend.loop.start - offByOne.start) + std::abs (mend.loop.end - offByOne.end),
               (juce::int64) std::lround (6 * found.periodFrames));

    // A drag of the end a few frames off snaps back to a clean seam.
    const auto snapped = sorvane::findNearestCleanEnd (audio, found.loop, found.loop.end + 5, found.periodFrames);
    ASSERT_TRUE (snapped.has_value());
    EXPECT_TRUE (sorvane::measureSeam (audio, { found.loop.start, *snapped }, found.periodFrames)->isClean());

    // And a drag of the start, the same.
    const auto snappedStart =
        sorvane::findNearestCleanStart (audio, found.loop, found.loop.start + 5, found.periodFrames);
    ASSERT_TRUE (snappedStart.has_value());
    // Five frames off is well out of phase at this pitch, so giving back the very frame asked for
    // would mean that nothing had snapped.
    EXPECT_NE (*snappedStart, found.loop.start + 5);
    EXPECT_TRUE (sorvane::measureSeam (audio, { *snappedStart, found.loop.end }, found.periodFrames)->isClean());

    // A loop whose start is on no zero crossing still snaps its end to one that carries on from it.
    const auto quarter = (juce::int64) std::lround (found.periodFrames / 4.0);
    const sorvane::LoopSpan offCrossing { found.loop.start + quarter, found.loop.end + quarter, 0 };
    const auto snappedOff = sorvane::findNearestCleanEnd (audio, offCrossing, offCrossing.end + 7, found.periodFrames);
    ASSERT_TRUE (snappedOff.has_value());
    EXPECT_TRUE (sorvane::measureSeam (audio, { offCrossing.start, *snappedOff }, found.periodFrames)->isClean());

    const auto noise = SynthesisedSounds::noise (2.0, 0.3, 0);
    // Noise offers no clean seam to move to, so both ends must stay exactly where they were and
    // only a crossfade is added.
    const auto noisy = sorvane::mendLoop (audioOf ({ noise }), { 20000, 60000 }, rate);
    EXPECT_FALSE (noisy.moved);
    EXPECT_EQ (noisy.loop.start, 20000);
    EXPECT_EQ (noisy.loop.end, 60000);
    EXPECT_GT (noisy.loop.crossfade, 0);
}

TEST (LoopMapping, TheHalvesOfAStereoPairTakeTheLoopWhoseSeamStepsLess)
{
    using namespace sorvane;

    // Makes the note of a file already listened to and searched, with no audio behind it, so that
    // mapping is tested apart from the finder. The loop and its step are the only things that
    // vary, and each loop lies within the 100000 frames.
    const auto heardWithLoop = [] (LoopSpan loop, double step)
    {
        FileNote file;
        file.opened = true;
        file.listened = true;
        file.numFrames = 100000;
        file.loops.searched = true;
        file.loops.search = LoopSearch {};
        file.loops.search->outcome = LoopSearch::Outcome::found;
        file.loops.search->loop = loop;
        file.loops.search->seam.step = step;
        file.loops.search->seam.stepOfLevel = 1.0;
        return file;
    };

    // The halves' loops differ at both ends, so taking one whole can be told from mixing the two.
    // The right one steps 0.2 against 0.6 and should win for both. D4 has no partner and keeps its
    // own loop, though its step is the largest, and its crossfade with it.
    const std::vector<SampleReading> readings {
        { "Pad C4 L.wav", heardWithLoop ({ 1000, 40999, 0 }, 0.6) },
        { "Pad C4 R.wav", heardWithLoop ({ 1010, 41008, 0 }, 0.2) },
        { "Pad D4.wav", heardWithLoop ({ 2000, 50000, 4410 }, 2.0) },
    };

    MapOptions options;
    options.findLoops = true;
    const auto map = mapSamples (readings, options);
    // The two halves stay separate lines, so the shared loop has to be written into each.
    ASSERT_EQ (map.lines.size(), 3u);

    for (auto& line : map.lines)
    {
        ASSERT_TRUE (line.entry.loop.has_value()) << line.entry.fileName;
        // The loop's source must be marked as the audio, since it was found by listening.
        EXPECT_EQ (line.loop, ValueSource::audio);
        const auto paired = line.entry.fileName.startsWith ("Pad C4");
        const auto expected = paired ? SampleLoop { 1010, 41008 } : SampleLoop { 2000, 50000 };
        EXPECT_EQ (*line.entry.loop, expected) << line.entry.fileName;
        // The crossfade is kept beside the loop, not in it, so it is checked separately: 0 from
        // the right half for both halves, 4410 for D4.
        EXPECT_EQ (line.entry.loopCrossfade, paired ? 0 : 4410) << line.entry.fileName;
    }

    // Without --find-loops, nothing found goes in.
    options.findLoops = false;

    // The readings still hold their found loops, so the option alone decides whether they reach
    // the map.
    for (auto& line : mapSamples (readings, options).lines)
        EXPECT_FALSE (line.entry.loop.has_value()) << line.entry.fileName;
}
