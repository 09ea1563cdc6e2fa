// SPDX-License-Identifier: GPL-3.0-or-later
// SoundFonts laid out byte by byte here, imported by the real sorvane-batch: the zones combined as
// the format has it, the samples written as they were in the font, the loops seamless and the
// pitch what the font means; and fonts at fault refused.
#include "BatchProcess.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"
#include "TinySoundFont.h"
#include "ZipEntries.h"

#include "analysis/LoopSeam.h"
#include "files/PresetFileWriter.h"
#include "import/ImportJob.h"
#include "import/SoundFont.h"
#include "preset/PresetTemplate.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <tuple>

using namespace sorvane;
using namespace TinySoundFont;

namespace
{
    void writeFile (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    // The WAV file a sample of the tiny font should become, laid out here.
    std::string expectedWav (const TinySample& s, bool with24Bits)
    {
        const auto bytesPerFrame = with24Bits ? 3 : 2;
        std::string data;

        for (auto f = s.start; f < s.end; ++f)
        {
            if (with24Bits)
                data += (char) lowByte (f);

            put16 (data, sample16 (f));
        }

        std::string fmt, smpl;
        put16 (fmt, 1);
        put16 (fmt, 1);
        put32 (fmt, frameRate);
        put32 (fmt, (juce::uint32) (frameRate * bytesPerFrame));
        put16 (fmt, bytesPerFrame);
        put16 (fmt, 8 * bytesPerFrame);

        for (auto value : { 0u,
                            0u,
                            22676u,
                            (juce::uint32) s.pitch,
                            0u,
                            0u,
                            0u,
                            1u,
                            0u,
                            0u,
                            0u,
                            s.startLoop - s.start,
                            s.endLoop - s.start - 1,
                            0u,
                            0u })
            put32 (smpl, value);

        return chunk ("RIFF", "WAVE" + chunk ("fmt ", fmt) + chunk ("data", data) + chunk ("smpl", smpl));
    }

    std::string presetWithGroups (const std::string& groups)
    {
        const std::string body (presetTemplateText);
        const auto at = body.find ("</groups>");
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DecentSampler minVersion=\"1.0.0\">\n   "
                          + body.substr (0, at) + groups + "\n" + body.substr (at) + "\n</DecentSampler>\n";
        const auto bytes = toCrLfUtf8 (juce::String::fromUTF8 (text.data(), (int) text.size()));
        return { (const char*) bytes.getData(), bytes.getSize() };
    }

    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> audio;

        if (reader != nullptr)
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        }

        return audio;
    }
} // namespace

// The whole font imported: each preset's zones as the format combines them, and each sample as
// it was in the font, 16-bit or, with the low bytes, 24-bit.
TEST (SoundFontImport, CombinesZonesAsTheFormatDoesAndWritesEachSampleOnce)
{
    for (const auto with24Bits : { false, true })
    {
        ScopedTempFolder folder;
        const auto font = folder.get().getChildFile ("Tiny Font.sf2");
        writeFile (font, tinyFont (with24Bits));
        const auto run = runBatchProcess ({ "--import", path (font) }, folder.get());
        ASSERT_EQ (run.status, 0) << run.err;

        const auto out = folder.get().getChildFile ("Tiny Font");
        EXPECT_EQ (run.out,
                   path (out.getChildFile ("000-000 Tiny Sine.dspreset")) + ": 26 samples\n"
                       + path (out.getChildFile ("000-001 Tiny Pair.dspreset")) + ": 2 samples\n"
                       + path (out.getChildFile ("000-002 Tiny Side.dspreset")) + ": 6 samples\n"
                       + "3 presets written, 0 failures\n");
        EXPECT_EQ (run.err,
                   "sorvane-batch: " + path (font)
                       + ": 000-000 Tiny Sine.dspreset: 1 generator not carried over: initialFilterQ\n"
                       + "sorvane-batch: " + path (font)
                       + ": 000-001 Tiny Pair.dspreset: 10 generators not carried over: decayModEnv (2), "
                         "modEnvToFilterFc (2), sampleModes=3 (looped through the release) (2), scaleTuning above "
                         "100 (played at 100) (2), sustainModEnv (2); and 1 modulator\n");

        // The default velocity response, 40 log10 (127 / velocity) dB down, in bands of velocity
        // over ampVelTrack's 20 log10: each band's volume the difference at its middle (the
        // geometric mean of its ends; the loudest band's at 127, where the font plays at its own
        // level), with the zone's -2.4 dB.
        const std::tuple<const char*, const char*, const char*> bands[] = {
            { "1", "5", "-37.5" },    { "6", "9", "-27.2" },   { "10", "12", "-23.7" }, { "13", "16", "-21.3" },
            { "17", "21", "-18.9" },  { "22", "27", "-16.7" }, { "28", "34", "-14.7" }, { "35", "43", "-12.7" },
            { "44", "55", "-10.6" },  { "56", "70", "-8.5" },  { "71", "89", "-6.5" },  { "90", "113", "-4.4" },
            { "114", "127", "-2.4" },
        };
        std::string lowLines, highLines;

        for (auto& [lo, hi, volume] : bands)
            lowLines += std::string (lowLines.empty() ? "   " : "") + "<sample loNote= \"40\" hiNote= \"63\" loVel= \""
                        + lo + "\" hiVel= \"" + hi
                        + "\" rootNote= \"69\" path= \"Samples/Sine A.wav\" tuning= \"0.08\" volume= \"" + volume
                        + "dB\" loopStart= \"1000\" loopEnd= \"5999\" loopEnabled= \"true\" attack= \"0.1\" decay= "
                          "\"0\" sustain= \"1\" release= \"1\" pitchKeyTrack= \"0.5\"  />\n";

        for (auto& [lo, hi, volume] : bands)
            highLines +=
                std::string (highLines.empty() ? "   " : "") + "<sample loNote= \"64\" hiNote= \"80\" loVel= \"" + lo
                + "\" hiVel= \"" + hi + "\" rootNote= \"57\" path= \"Samples/Sine A.wav\" tuning= \"1.06\" volume= \""
                + volume
                + "dB\" loopEnabled= \"false\" attack= \"0.1\" decay= \"0\" sustain= \"1\" release= \"1\"  />\n";

        // The high keys turn the filter off; the low keys' filter, 6000 cents (261.6 Hz) at a Q of
        // 10 dB, is their group's low-pass effect at a resonance of 10^((10 - 3.01) / 20), 5 dB down.
        EXPECT_EQ (
            readBytes (out.getChildFile ("000-000 Tiny Sine.dspreset")),
            presetWithGroups ("<group >\n" + highLines + "</group>\n\n<group volume= \"-5.0dB\" >\n" + lowLines
                              + "<effects >\n"
                                "   <effect type= \"lowpass\"   frequency= \"261.6\"   resonance= \"2.236\" />\n\n"
                                "</effects>\n\n"
                                "</group>\n"));

        // A velocity modulator of amount 0 takes the group's velocity tracking away.
        EXPECT_EQ (readBytes (out.getChildFile ("000-001 Tiny Pair.dspreset")),
                   presetWithGroups (
                       "<group ampVelTrack= \"0\" >\n"
                       "   <sample loNote= \"0\" hiNote= \"127\" loVel= \"50\" hiVel= \"100\" rootNote= \"67\" path= "
                       "\"Samples/Pair L.wav\" loopStart= \"200\" loopEnd= \"1199\" loopEnabled= \"true\" pan= "
                       "\"-100\" tags= \"exclusive2\" silencedByTags= \"exclusive2\" silencingMode= \"fast\" attack= "
                       "\"0.001\" decay= \"0.063\" sustain= \"0.251\" release= \"0.001\"  />\n"
                       "<sample loNote= \"0\" hiNote= \"127\" loVel= \"50\" hiVel= \"100\" rootNote= \"67\" path= "
                       "\"Samples/Pair R.wav\" loopStart= \"300\" loopEnd= \"1299\" loopEnabled= \"true\" tags= "
                       "\"exclusive2\" silencedByTags= \"exclusive2\" silencingMode= \"fast\" attack= \"0.001\" decay= "
                       "\"0.063\" sustain= \"0.251\" release= \"0.001\"  />\n"
                       // The filter at 9000 cents, swept 1200 cents up by a modulation envelope
                       // falling from its peak to nothing in a second: standing at its mean, near
                       // 9600 cents (2093 Hz).
                       "<effects >\n"
                       "   <effect type= \"lowpass\"   frequency= \"2095.5\"   resonance= \"0.707\" />\n\n"
                       "</effects>\n\n"
                       "</group>\n"));

        // The right side alone, its left brought along and panned as its mirror; its decay follows
        // the key, a line a key; its velocity modulators add to 480 cB, ampVelTrack's own response.
        std::string sideLines;

        const std::tuple<const char*, const char*, const char*, const char*> sides[] = {
            { "R", "300", "1299", "60" }, { "L", "200", "1199", "-60" }
        };
        const std::pair<const char*, const char*> decays[] = { { "60", "0.5" }, { "61", "0.472" }, { "62", "0.445" } };

        for (auto& [side, loopStart, loopEnd, pan] : sides)
            for (auto& [key, decay] : decays)
                sideLines += std::string (sideLines.empty() ? "   " : "") + "<sample loNote= \"" + key + "\" hiNote= \""
                             + key + "\" loVel= \"1\" hiVel= \"127\" rootNote= \"67\" path= \"Samples/Pair " + side
                             + ".wav\" loopStart= \"" + loopStart + "\" loopEnd= \"" + loopEnd
                             + "\" loopEnabled= \"true\" pan= \"" + pan + "\" attack= \"0.001\" decay= \"" + decay
                             + "\" sustain= \"0.004\" release= \"0.001\"  />\n";

        EXPECT_EQ (readBytes (out.getChildFile ("000-002 Tiny Side.dspreset")),
                   presetWithGroups ("<group >\n" + sideLines + "</group>\n"));

        const auto samples = out.getChildFile ("Samples");
        EXPECT_EQ (samples.getNumberOfChildFiles (juce::File::findFiles), 3);

        for (auto& s : tinySamples)
            EXPECT_EQ (readBytes (samples.getChildFile (s.name + ".wav")), expectedWav (s, with24Bits)) << s.name;
    }
}

// One note rendered from the imported preset sounds at the pitch the font means, and its loop,
// whose end the format puts on the frame after the last, wraps without a seam (one frame later,
// it would click).
TEST (SoundFontImport, PlaysAtTheFontsPitchThroughASeamlessLoop)
{
    ScopedTempFolder folder;
    const auto font = folder.get().getChildFile ("Tiny.sf2");
    writeFile (font, tinyFont (false));
    ASSERT_EQ (runBatchProcess ({ "--import", "--preset=0:0", path (font) }, folder.get()).status, 0);
    const auto preset = folder.get().getChildFile ("Tiny/000-000 Tiny Sine.dspreset");
    ASSERT_TRUE (preset.existsAsFile());
    EXPECT_FALSE (folder.get().getChildFile ("Tiny/000-001 Tiny Pair.dspreset").exists());

    const auto run = runBatchProcess (
        { "--render=60:127:1", "--release=0", "--rate=44100", "--output=heard.wav", path (preset) }, folder.get());
    ASSERT_EQ (run.status, 0) << run.err;
    const auto heard = readWav (folder.get().getChildFile ("heard.wav"));
    ASSERT_GE (heard.getNumSamples(), 40000);

    // Note 60 on a root of 69 at half a semitone a key, the preset's 10 cents and the sample's -4
    // scaled with the keys: a sine of 441 Hz played 4.5 semitones and 8 cents down, long after
    // the 6000 frames of the sample.
    const auto meant = 441.0 * std::pow (2.0, (-450.0 + 8.0) / 1200.0);
    const auto hz = SynthesisedSounds::estimateFrequency (heard.getReadPointer (0) + 20000, 16384, 44100);
    EXPECT_NEAR (1200.0 * std::log2 (hz / meant), 0.0, 1.0);
    EXPECT_GT (heard.getRMSLevel (0, 30000, 4410), 0.05);

    const auto sample = readWav (folder.get().getChildFile ("Tiny/Samples/Sine A.wav"));
    const LoopAudio audio { { sample.getReadPointer (0) }, 0, sample.getNumSamples() };
    const auto seam = measureSeam (audio, { 1000, 5999, 0 }, period);
    ASSERT_TRUE (seam.has_value());
    EXPECT_TRUE (seam->isClean()) << seam->step;

    const auto offByOne = measureSeam (audio, { 1000, 5998, 0 }, period);
    ASSERT_TRUE (offByOne.has_value());
    EXPECT_TRUE (offByOne->clicks()) << offByOne->step;
}

// Notes rendered from the imported preset at velocities 127, 64 and 32 fall as FluidSynth plays
// the format's default velocity modulator, 40 log10 (127 / velocity) dB, within 1 dB; and a
// zone's own modulator of amount 0 leaves the velocity no part in the level.
TEST (SoundFontImport, PlaysTheFontsVelocityResponse)
{
    ScopedTempFolder folder;
    const auto font = folder.get().getChildFile ("Tiny.sf2");
    writeFile (font, tinyFont (false));
    ASSERT_EQ (runBatchProcess ({ "--import", "--preset=0:0", path (font) }, folder.get()).status, 0);
    const auto preset = folder.get().getChildFile ("Tiny/000-000 Tiny Sine.dspreset");
    std::vector<double> levels;

    for (auto velocity : { 127, 64, 32 })
    {
        const auto heard = "heard" + std::to_string (velocity) + ".wav";
        const auto run = runBatchProcess ({ "--render=60:" + std::to_string (velocity) + ":1",
                                            "--release=0",
                                            "--rate=44100",
                                            "--output=" + heard,
                                            path (preset) },
                                          folder.get());
        ASSERT_EQ (run.status, 0) << run.err;
        const auto audio = readWav (folder.get().getChildFile (heard));
        ASSERT_GE (audio.getNumSamples(), 40000);
        levels.push_back (juce::Decibels::gainToDecibels (audio.getRMSLevel (0, 20000, 20000)));
    }

    EXPECT_NEAR (levels[0] - levels[1], 40.0 * std::log10 (127.0 / 64.0), 1.0);
    EXPECT_NEAR (levels[0] - levels[2], 40.0 * std::log10 (127.0 / 32.0), 1.0);

    // The pair's velocity modulator of amount 0 takes nothing off, whatever the velocity.
    ASSERT_EQ (runBatchProcess ({ "--import", "--preset=0:1", path (font) }, folder.get()).status, 0);
    std::vector<double> flat;

    for (auto velocity : { 100, 50 })
    {
        const auto heard = "flat" + std::to_string (velocity) + ".wav";
        ASSERT_EQ (runBatchProcess ({ "--render=60:" + std::to_string (velocity) + ":1",
                                      "--release=0",
                                      "--rate=44100",
                                      "--output=" + heard,
                                      path (folder.get().getChildFile ("Tiny/000-001 Tiny Pair.dspreset")) },
                                    folder.get())
                       .status,
                   0);
        flat.push_back (
            juce::Decibels::gainToDecibels (readWav (folder.get().getChildFile (heard)).getRMSLevel (0, 20000, 20000)));
    }

    EXPECT_NEAR (flat[0], flat[1], 0.1);
}

// A plan, which Sorvane Map's Cancel stops, looks at its flag before each preset: set, it plans no
// further preset and gives no outcome; a write, which must end, does not look at it.
TEST (SoundFontImport, APlanStopsOnceToldTo)
{
    ScopedTempFolder folder;
    const auto file = folder.get().getChildFile ("Tiny Font.sf2");
    writeFile (file, tinyFont (false));
    const auto bytes = readBytes (file);
    const auto font = readSoundFont (bytes.data(), bytes.size());
    ASSERT_TRUE (font.error.isEmpty()) << font.error;

    std::atomic<bool> stop { false };
    EXPECT_EQ (planSoundFont (font, folder.get(), {}, &stop).presets.size(), 3u);
    EXPECT_EQ (importSourcePresets (file, {}, Writing::planOnly, {}, &stop).size(), 3u);

    stop = true;
    EXPECT_TRUE (planSoundFont (font, folder.get(), {}, &stop).presets.empty());
    EXPECT_TRUE (importSourcePresets (file, {}, Writing::planOnly, {}, &stop).empty());
    const auto written = importSourcePresets (file, {}, Writing::write, {}, &stop);
    ASSERT_EQ (written.size(), 3u);
    EXPECT_EQ (written.front().kind, ImportOutcome::Kind::written);
}

// Fonts at fault are refused with a reason, never read past their bytes; a preset asked for that
// the font does not have is named.
TEST (SoundFontImport, RefusesFontsAtFault)
{
    const auto good = tinyFont (false);
    auto badIndex = good;
    // The first preset zone's instrument, past the instruments there.
    badIndex[good.find ("pgen") + 8 + 4 + 2] = 99;

    for (auto& bytes : { good.substr (0, 40), std::string ("RIFF\4\0\0\0sfbk"), good.substr (0, good.size() - 100) })
    {
        const auto font = readSoundFont (bytes.data(), bytes.size());
        EXPECT_TRUE (font.error.isNotEmpty());
    }

    const auto read = readSoundFont (badIndex.data(), badIndex.size());
    ASSERT_TRUE (read.error.isEmpty());
    ASSERT_EQ (read.presets.size(), 3u);
    EXPECT_TRUE (read.presets[0].regions.empty());

    ScopedTempFolder folder;
    const auto font = folder.get().getChildFile ("Cut.sf2");
    writeFile (font, good.substr (0, good.size() / 2));
    const auto cut = runBatchProcess ({ "--import", path (font) }, folder.get());
    EXPECT_EQ (cut.status, 1);
    EXPECT_EQ (cut.err,
               "sorvane-batch: " + path (font) + ": not a SoundFont 2 file: its preset data is missing or cut short\n");

    writeFile (font, good);
    const auto missing = runBatchProcess ({ "--import", "--preset=0:5", path (font) }, folder.get());
    EXPECT_EQ (missing.status, 1);
    EXPECT_EQ (missing.err, "sorvane-batch: " + path (font) + ": no preset 0:5\n");
    EXPECT_FALSE (folder.get().getChildFile ("Cut").exists());
}

// The rules folders follow: --dry-run writes nothing, --no-clobber keeps the presets and the
// samples there as they are, and --output puts the font's folder in the folder it names.
TEST (SoundFontImport, FollowsTheReplaceRules)
{
    ScopedTempFolder folder;
    const auto font = folder.get().getChildFile ("Tiny.sf2");
    writeFile (font, tinyFont (false));

    const auto planned = runBatchProcess ({ "--import", "--dry-run", "--output=Out", path (font) }, folder.get());
    EXPECT_EQ (planned.status, 0) << planned.err;
    EXPECT_NE (planned.out.find ("  Samples/Pair R.wav\n"), std::string::npos) << planned.out;
    EXPECT_FALSE (folder.get().getChildFile ("Out").exists());

    ASSERT_EQ (runBatchProcess ({ "--import", "--output=Out", path (font) }, folder.get()).status, 0);
    const auto preset = folder.get().getChildFile ("Out/Tiny/000-000 Tiny Sine.dspreset");
    const auto sample = folder.get().getChildFile ("Out/Tiny/Samples/Sine A.wav");
    ASSERT_TRUE (preset.existsAsFile() && sample.existsAsFile());
    writeFile (preset, "mine");
    writeFile (sample, "mine too");

    const auto kept = runBatchProcess ({ "--import", "--no-clobber", "--output=Out", path (font) }, folder.get());
    EXPECT_EQ (kept.status, 0) << kept.err;
    EXPECT_EQ (kept.out.find (path (preset) + ": exists, left as it is (--no-clobber)\n"), 0u) << kept.out;
    EXPECT_EQ (readBytes (preset), "mine");
    EXPECT_EQ (readBytes (sample), "mine too");
}

namespace
{
    // What a run of the import left in its output folder against a clean run's files and the
    // files there before: every file under its own name holds the clean run's bytes or the ones
    // it had, a preset is there only with every sample, and a temporary file only where the
    // message names it. Returns what broke the promise, or nothing.
    std::string checkImportPromise (const ProcessResult& run,
                                    const juce::File& out,
                                    const std::map<std::string, std::string>& clean,
                                    const std::map<std::string, std::string>& before)
    {
        if (run.status != 0 && run.status != 1)
            return "exit status " + std::to_string (run.status);

        const auto now = snapshot (out);

        if (run.status == 0)
            return now == clean ? std::string() : "exit 0, and the files are not the clean run's";

        // A failed look-up misleads the framework's folder checks into the words of the call after it.
        const char* const reasons[] = {
            "Input/output error", "No space left on device", "Interrupted system call", "File exists", "Not a directory"
        };

        if (std::none_of (std::begin (reasons),
                          std::end (reasons),
                          [&] (const char* reason) { return run.err.find (reason) != std::string::npos; }))
            return "exit 1 without the system's reason";

        bool anyNewPreset = false, everySampleNew = true;

        for (auto& [name, bytes] : clean)
        {
            const auto there = now.find (name);
            const auto old = before.find (name);
            const auto isNew = there != now.end() && there->second == bytes;

            if (there != now.end() && ! isNew && (old == before.end() || there->second != old->second))
                return name + " holds neither its new bytes nor its old ones";

            if (there == now.end() && old != before.end())
                return name + " is gone";

            if (juce::String (name).endsWith (".dspreset"))
                anyNewPreset = anyNewPreset || isNew;
            else if (name.find ("/Samples/") != std::string::npos)
                everySampleNew = everySampleNew && isNew;
        }

        for (auto& [name, bytes] : now)
            if (clean.count (name) == 0)
                return name + " was left, which a clean run does not write";

        if (anyNewPreset && ! everySampleNew)
            return "a new preset is there without all of its new samples";

        for (const auto& entry : juce::RangedDirectoryIterator (out, true, ".*", juce::File::findFiles))
            if (run.err.find (entry.getFile().getFileName().toStdString()) == std::string::npos)
                return path (entry.getFile()) + " is left and not named";

        return {};
    }
} // namespace

// Every call that importing a font makes in its output folder fails in turn, and then every call
// of the error path after each fault that was handled, with the font's files not there yet and
// with older ones there to be replaced; the promise is checked after every run.
TEST (FaultSweep, EveryCallOfAFontsImportFailsInTurnAndNoFileIsLeftHalfWritten)
{
    ScopedTempFolder folder;
    const auto font = folder.get().getChildFile ("Tiny.sf2");
    writeFile (font, tinyFont (true));
    const auto out = folder.get().getChildFile ("Out");
    const auto fontFolder = out.getChildFile ("Tiny");
    const std::vector<std::string> arguments { "--import", "--quiet", "--output=Out", path (font) };
    int runs = 0;

    for (const bool withOldFiles : { false, true })
    {
        ASSERT_TRUE (fontFolder.deleteRecursively() && out.createDirectory());
        FaultLog cleanLog;
        const auto cleanRun = runWithFaults (arguments, folder.get(), out, "", &cleanLog);
        ASSERT_EQ (cleanRun.status, 0) << cleanRun.err;
        const auto clean = snapshot (out);
        ASSERT_GT (cleanLog.counts["fsync"], 0) << "the fault library did not see the syncs";

        // Older files under every name the import writes, for the runs that replace them.
        std::map<std::string, std::string> before;

        const auto restore = [&]
        {
            fontFolder.deleteRecursively();

            for (auto& [name, bytes] : clean)
                if (withOldFiles && bytes != "<folder>")
                    writeFile (juce::File (name), "old " + name);

            before = snapshot (out);
        };

        const auto runAndCheck = [&] (const std::string& faults, FaultLog& log)
        {
            restore();
            const auto run = runWithFaults (arguments, folder.get(), out, faults, &log);
            ++runs;
            EXPECT_EQ (checkImportPromise (run, out, clean, before), "")
                << (withOldFiles ? "old files" : "no files") << ", faults " << faults
                << "\nstandard error: " << run.err;
            return run.status;
        };

        failEachCallInTurn (cleanLog.calls, runAndCheck);
    }

    std::cout << "fault sweep of a font's import: " << runs << " runs\n";
}

// A font's presets and the samples written for them go into one library, under the font's
// folder, each sample once.
TEST (SoundFontImport, PacksEveryPresetAndItsSamplesIntoOneLibrary)
{
    ScopedTempFolder folder;
    writeFile (folder.get().getChildFile ("Tiny.sf2"), tinyFont (false));
    const auto run = runBatchProcess ({ "--import", "--library=Tiny.dslibrary", "Tiny.sf2" }, folder.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_NE (run.out.find (path (folder.get().getChildFile ("Tiny.dslibrary")) + ": library of 3 presets, 7 files\n"),
               std::string::npos)
        << run.out;

    std::vector<std::pair<std::string, std::string>> expected {
        { "DSLibraryInfo.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DecentSamplerLibraryInfo name=\"Tiny\" "
          "version=\"1.0.0\"/>\r\n" }
    };

    for (auto* name : { "Tiny/000-000 Tiny Sine.dspreset",
                        "Tiny/Samples/Sine A.wav",
                        "Tiny/000-001 Tiny Pair.dspreset",
                        "Tiny/Samples/Pair L.wav",
                        "Tiny/Samples/Pair R.wav",
                        "Tiny/000-002 Tiny Side.dspreset" })
        expected.push_back ({ name, readBytes (folder.get().getChildFile (name)) });

    EXPECT_EQ (readZipEntries (folder.get().getChildFile ("Tiny.dslibrary")), expected);
}
