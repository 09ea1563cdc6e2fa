// SPDX-License-Identifier: GPL-3.0-or-later
// SoundFonts laid out byte by byte here, imported by the real sorvane-batch: the zones combined as
// the format has it, the samples written as they were in the font, the loops seamless and the
// pitch what the font means; and fonts at fault refused.
#include "BatchProcess.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"
#include "TinySoundFont.h"

#include "analysis/LoopSeam.h"
#include "files/PresetFileWriter.h"
#include "import/SoundFont.h"
#include "preset/PresetTemplate.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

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
                   path (out.getChildFile ("000-000 Tiny Sine.dspreset")) + ": 2 samples\n"
                       + path (out.getChildFile ("000-001 Tiny Pair.dspreset")) + ": 2 samples\n"
                       + "2 presets written, 0 failures\n");
        EXPECT_EQ (run.err,
                   "sorvane-batch: " + path (font)
                       + ": 000-000 Tiny Sine.dspreset: 2 generators not carried over: initialFilterFc (2)\n"
                       + "sorvane-batch: " + path (font)
                       + ": 000-001 Tiny Pair.dspreset: 2 generators not carried over: sampleModes=3 (looped "
                         "through the release) (2)\n");

        EXPECT_EQ (readBytes (out.getChildFile ("000-000 Tiny Sine.dspreset")),
                   presetWithGroups (
                       "<group >\n"
                       "   <sample loNote= \"40\" hiNote= \"63\" loVel= \"1\" hiVel= \"127\" rootNote= \"69\" path= "
                       "\"Samples/Sine A.wav\" tuning= \"0.06\" volume= \"-2.4dB\" loopStart= \"1000\" loopEnd= "
                       "\"5999\" loopEnabled= \"true\" attack= \"0.1\" decay= \"0\" sustain= \"1\" release= \"1\"  />\n"
                       "<sample loNote= \"64\" hiNote= \"80\" loVel= \"1\" hiVel= \"127\" rootNote= \"57\" path= "
                       "\"Samples/Sine A.wav\" tuning= \"1.06\" volume= \"-2.4dB\" loopEnabled= \"false\" attack= "
                       "\"0.1\" decay= \"0\" sustain= \"1\" release= \"1\"  />\n"
                       "</group>\n"));
        EXPECT_EQ (readBytes (out.getChildFile ("000-001 Tiny Pair.dspreset")),
                   presetWithGroups (
                       "<group >\n"
                       "   <sample loNote= \"0\" hiNote= \"127\" loVel= \"50\" hiVel= \"100\" rootNote= \"67\" path= "
                       "\"Samples/Pair L.wav\" loopStart= \"200\" loopEnd= \"1199\" loopEnabled= \"true\" pan= "
                       "\"-100\" tags= \"exclusive2\" silencedByTags= \"exclusive2\" silencingMode= \"fast\" attack= "
                       "\"0.001\" decay= \"0.063\" sustain= \"0.251\" release= \"0.001\"  />\n"
                       "<sample loNote= \"0\" hiNote= \"127\" loVel= \"50\" hiVel= \"100\" rootNote= \"67\" path= "
                       "\"Samples/Pair R.wav\" loopStart= \"300\" loopEnd= \"1299\" loopEnabled= \"true\" pan= "
                       "\"100\" tags= \"exclusive2\" silencedByTags= \"exclusive2\" silencingMode= \"fast\" attack= "
                       "\"0.001\" decay= \"0.063\" sustain= \"0.251\" release= \"0.001\"  />\n"
                       "</group>\n"));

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

    // Note 60 on a root of 69, the preset's 10 cents and the sample's -4: a sine of 441 Hz played
    // 9 semitones and 6 cents down, long after the 6000 frames of the sample.
    const auto meant = 441.0 * std::pow (2.0, (-900.0 + 6.0) / 1200.0);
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
    ASSERT_EQ (read.presets.size(), 2u);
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
