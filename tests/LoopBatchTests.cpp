// SPDX-License-Identifier: GPL-3.0-or-later
// The real sorvane-batch with --find-loops and --mend-loops: loops found where sustained samples
// have none and refused where they decay, and a file's loop a frame off named and mended, byte
// for byte against the loops the engine's own reading of the same files gives.
#include "BatchProcess.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "engine/FolderJob.h"
#include "engine/SampleFileReading.h"
#include "files/PresetFileWriter.h"
#include "preset/PresetTemplate.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    // ASSERT_TRUE returns only from the function it stands in, so the helper must return void, and
    // after a failed write the calling test still runs on.
    void writeSample (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << path (file);
    }

    // The expected file is built by the engine's own document builder from entries the test spells
    // out, then given the CRLF line ends and UTF-8 that the comparison with the file on disk
    // needs. The order of the entries counts, as the bytes are compared whole.
    std::string presetBytes (const std::vector<SampleEntry>& entries)
    {
        return toBytes (toCrLfUtf8 (buildPresetDocument (entries, presetTemplateText).text));
    }

    // One whole line of the program's error output, newline included, so that lines can be joined
    // with + and compared with everything a run wrote there. An extra or missing notice fails the
    // test as surely as a wrong word.
    std::string said (const juce::File& folder, const char* file, const std::string& words)
    {
        return "sorvane-batch: " + path (folder) + "/" + file + ": " + words + "\n";
    }

    // Both ends are frames of the loop: 10000 to 29999 is 20000 frames long.
    std::string frames (juce::int64 start, juce::int64 end)
    {
        return "frames " + std::to_string (start) + " to " + std::to_string (end);
    }
} // namespace

TEST (LoopBatch, FindsLoopsInSustainedSamplesAndSaysWhyADecayHasNone)
{
    using namespace SynthesisedSounds;
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Pad");

    // The two tones differ chiefly in decaySeconds, 60 against 1.0, which makes the first a
    // sustain to loop and the second a decay to refuse. Their notes, 57 and 62, match the names A3
    // and D4, from which --map=names takes the roots.
    Tone pad;
    pad.midi = 57;
    pad.seconds = 2.0;
    pad.vibratoCents = 10;
    pad.decaySeconds = 60;
    Tone pluck;
    pluck.midi = 62;
    pluck.decaySeconds = 1.0;
    pluck.attackNoise = 0.3;
    writeSample (folder.getChildFile ("Pad A3.wav"), toWavFile (synthesise (pad)));
    writeSample (folder.getChildFile ("Pluck D4.wav"), toWavFile (synthesise (pluck)));

    // Without --find-loops, nothing changes: no loop, no word.
    auto run = runBatchProcess ({ "--map=names", "Pad" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, "");
    const auto withoutLoops = readBytes (getPresetFileFor (folder));
    EXPECT_EQ (withoutLoops.find ("loop"), std::string::npos);

    // The engine's own reading of the file says where the loop lies.
    const auto reading = readSampleFile (folder.getChildFile ("Pad A3.wav"), Listening::withLoops);
    // The expected frames are read from the engine, not written in as numbers, so the test still
    // holds if the finder comes to choose another loop. The two assertions must stop the test
    // here, since the loop is used next.
    ASSERT_TRUE (reading.loops.search.has_value());
    ASSERT_EQ (reading.loops.search->outcome, LoopSearch::Outcome::found);
    const auto found = reading.loops.search->loop;
    // The expected line of the preset sets no crossfade, and the expected words mention none, so
    // both hold only for a loop found without one.
    ASSERT_EQ (found.crossfade, 0) << "a sustained tone has a clean seam";

    const auto decays = "no loop: it is not sustained (its level falls from the attack on, as a pluck's or a "
                        "drum's does)";
    // A dry run tells of the found loop as well as the refusal, in the order of the file names,
    // and prints the mapped line, loop included, to the standard output.
    run = runBatchProcess ({ "--map=names", "--find-loops", "--dry-run", "Pad" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err,
               said (folder, "Pad A3.wav", "a loop found in its sustain: " + frames (found.start, found.end))
                   + said (folder, "Pluck D4.wav", decays));
    EXPECT_NE (run.out.find ("root 57 (A3), velocity 1-127, loop " + std::to_string (found.start) + "-"
                             + std::to_string (found.end) + ": Pad A3.wav"),
               std::string::npos)
        << run.out;

    // The same run without --dry-run writes the preset and keeps only the refusal on the error
    // output.
    run = runBatchProcess ({ "--map=names", "--find-loops", "Pad" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, said (folder, "Pluck D4.wav", decays)) << "a found loop is a detail, the decay a notice";

    // The fields after the name are root, lowest and highest key, then lowest and highest
    // velocity. The keys between the roots 57 and 62 are split halfway: 59.5 gives 0 to 59 here
    // and 60 to 127 to the pluck.
    SampleEntry padLine { "Pad A3.wav", 57, 0, 59, 1, 127 };
    padLine.loop = SampleLoop { found.start, found.end };
    // The loop is left unset, so the refused sample must come out with no trace of one.
    const SampleEntry pluckLine { "Pluck D4.wav", 62, 60, 127, 1, 127 };
    EXPECT_EQ (readBytes (getPresetFileFor (folder)), presetBytes ({ padLine, pluckLine }));
}

TEST (LoopBatch, NamesALoopThatClicksAndMendsItOrCrossfadesANoiseAsAsked)
{
    using namespace SynthesisedSounds;
    using namespace SampleFileBytes;
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Flute");

    // 441 Hz, a period of exactly 100 frames at 44.1 kHz: the loop ends one frame past 200 of
    // them. The breath is noise, where no seam is clean.
    Tone flute;
    // The note number of 441 Hz, about 69.04, turns the wanted frequency into the pitch that Tone
    // takes. Note 69 itself, at 440 Hz, would have a period of 100.23 frames, and whole periods
    // would no longer end on whole frames.
    flute.midi = 69.0 + 12.0 * std::log2 (441.0 / 440.0);
    flute.seconds = 1.5;
    // The end frame is played too, so 10000 to 30000 is 20001 frames, where 29999 would close 200
    // periods exactly. Both loops lie within the 66150 frames of 1.5 seconds.
    const std::vector<WavLoop> offByOne { { 0, 10000, 30000 } }, anywhere { { 0, 20000, 50000 } };
    // substr (12) drops the RIFF header (the RIFF tag, the size and the WAVE tag), leaving the
    // bare chunks. wavFile can then wrap them together with the sampler chunk, which carries the
    // root key and the loop.
    writeSample (folder.getChildFile ("Flute.wav"),
                 wavFile ({ (toWavFile (synthesise (flute)) + wavSamplerChunk (69, 0, offByOne)).substr (12) }));
    writeSample (folder.getChildFile ("Breath.wav"),
                 wavFile ({ (toWavFile (noise (1.5, 0.3, 0)) + wavSamplerChunk (81, 0, anywhere)).substr (12) }));

    const auto flutes = readSampleFile (folder.getChildFile ("Flute.wav"), Listening::yes).loops;
    const auto breaths = readSampleFile (folder.getChildFile ("Breath.wav"), Listening::yes).loops;
    // These assertions pin down the two ways of mending that the rest of the test relies on: the
    // flute's loop clicks and can be moved, while the breath's keeps its ends and gets a
    // crossfade.
    ASSERT_TRUE (flutes.mend.has_value() && flutes.seam.has_value() && flutes.seam->clicks());
    ASSERT_TRUE (flutes.mend->moved);
    ASSERT_TRUE (breaths.mend.has_value());
    ASSERT_FALSE (breaths.mend->moved);
    const auto moved = flutes.mend->loop;
    const auto crossfade = breaths.mend->loop.crossfade;
    ASSERT_GT (crossfade, 0);

    // Named on every run, and left as it is; --no-pitch-check hears nothing and says nothing.
    const auto clicks = "its loop clicks where it wraps: it steps as far as its sound moves in "
                        + juce::String (std::round (flutes.seam->step * 100.0) / 100.0, 2).toStdString()
                        + " frames; --mend-loops mends it";
    auto run = runBatchProcess ({ "--map=files", "--no-pitch-check", "--dry-run", "Flute" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, "");
    ASSERT_TRUE (breaths.seam.has_value() && ! breaths.seam->clicks()) << "noise steps as it moves";
    // Breath comes before Flute although it was written second: the notices follow the names. Its
    // seam does not click, yet is not clean, which is why its words differ.
    const auto named = said (folder, "Breath.wav", "its loop changes colour where it wraps; --mend-loops mends it")
                       + said (folder, "Flute.wav", clicks);

    // --quiet does not silence these notices. It is also the only one of the two runs that writes
    // the preset, which is read after the loop.
    for (auto* how : { "--dry-run", "--quiet" })
    {
        run = runBatchProcess ({ "--map=files", how, "Flute" }, temp.get());
        EXPECT_EQ (run.status, 0) << run.err;
        EXPECT_EQ (run.err, named) << how;
    }

    // Unmended loops go into the preset just as the files give them, the off-by-one end included.
    // The roots 69 and 81 meet halfway at 75.
    SampleEntry fluteLine { "Flute.wav", 69, 0, 75, 1, 127 };
    fluteLine.loop = SampleLoop { 10000, 30000 };
    SampleEntry breathLine { "Breath.wav", 81, 76, 127, 1, 127 };
    breathLine.loop = SampleLoop { 20000, 50000 };
    EXPECT_EQ (readBytes (getPresetFileFor (folder)), presetBytes ({ fluteLine, breathLine }));

    // Mended: the flute's ends moved to the nearest clean seam, the breath crossfaded.
    run = runBatchProcess ({ "--map=files", "--mend-loops", "Flute" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (
        run.err,
        said (folder,
              "Breath.wav",
              "no seam of its loop is clean: crossfaded over " + std::to_string (crossfade) + " frames")
            + said (folder,
                    "Flute.wav",
                    "its loop, which clicked, moved to the nearest clean seam: " + frames (moved.start, moved.end)));
    // The same entries are changed to what mending should give: new ends for the flute, while the
    // breath keeps its ends and gains a crossfade.
    fluteLine.loop = SampleLoop { moved.start, moved.end };
    breathLine.loopCrossfade = crossfade;
    const auto mended = readBytes (getPresetFileFor (folder));
    EXPECT_EQ (mended, presetBytes ({ fluteLine, breathLine }));
    // The comparison above uses the engine's own writer on both sides, so this spells out the
    // attributes as text, to catch a change in how the writer puts them.
    EXPECT_NE (mended.find ("loopEnd= \"50000\" loopEnabled= \"true\" loopCrossfade= \"" + std::to_string (crossfade)
                            + "\" loopCrossfadeMode= \"equal_power\""),
               std::string::npos)
        << mended;
    // Three periods of 100 frames for each of two ends make 600, a bound on the two shifts added
    // together.
    EXPECT_LE (std::abs (moved.start - 10000) + std::abs (moved.end - 30000), 600)
        << "within three periods of each end";

    // The player takes the crossfade as written: the check finds nothing it would not play.
    run = runBatchProcess ({ "--check", "Flute/Flute.dspreset" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, "");
}

TEST (LoopBatch, AHeldNoteRenderedForTenSecondsIsSeamlessAtEveryWrap)
{
    using namespace SynthesisedSounds;
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Pad");
    Tone pad;
    pad.midi = 57;
    pad.seconds = 2.0;
    pad.vibratoCents = 10;
    writeSample (folder.getChildFile ("Pad A3.wav"), toWavFile (synthesise (pad)));

    // At its root key, untuned, the player plays the file frame for frame.
    const auto run = runBatchProcess ({ "--map=names",
                                        "--no-pitch-check",
                                        "--find-loops",
                                        "--render=57:127:10",
                                        "--release=0",
                                        "--rate=44100",
                                        "--output=held.wav",
                                        "Pad" },
                                      temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    const auto loop = readSampleFile (folder.getChildFile ("Pad A3.wav"), Listening::withLoops).loops.search->loop;

    juce::WavAudioFormat wav;
    // The reader takes over the stream released here, and the true has the format delete it if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (temp.get().getChildFile ("held.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> held ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&held, 0, (int) reader->lengthInSamples, 0, true, true);
    ASSERT_GE (held.getNumSamples(), (int) (9.5 * SynthesisedSounds::sampleRate));
    const auto* y = held.getReadPointer (0);

    // The largest step between neighbouring frames inside the loop is the yardstick. It starts at
    // the second frame, so that the step into the loop from outside is not counted.
    float within = 0;

    for (auto i = loop.start + 1; i <= loop.end; ++i)
        within = std::max (within, std::abs (y[i] - y[i - 1]));

    // Nowhere, wraps or not, does the held note move further from one frame to the next than the
    // loop's own waveform, but for the fraction of a frame its phase may be off.
    const auto heldFor = (juce::int64) (9.5 * SynthesisedSounds::sampleRate);
    // The sample has 88200 frames, so even a loop of its whole length would fit 4.75 times into
    // the 418950 frames of 9.5 seconds.
    ASSERT_GE ((double) heldFor / (double) loop.getLength(), 4.0) << "it wraps a few times";
    // The search for the largest step starts from the one into the loop's first frame, so
    // loop.start must be above 0.
    auto worst = loop.start;

    for (auto i = loop.start + 1; i < heldFor; ++i)
        if (std::abs (y[i] - y[i - 1]) > std::abs (y[worst] - y[worst - 1]))
            worst = i;

    // Comparing the single worst step covers every wrap without working out where the wraps fall,
    // and the message names the frame to look at.
    EXPECT_LE (std::abs (y[worst] - y[worst - 1]), within * (1.0f + (float) SeamLimits::step)) << "at frame " << worst;
}
