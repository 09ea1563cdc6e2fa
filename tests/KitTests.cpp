// SPDX-License-Identifier: GPL-3.0-or-later
// Kits mapped by their sound as well as their names: numbered samples told apart as layers or
// takes by their loudness, a layer named beside one that is not, a chunk broken after the
// audio, the hi-hat choked, a kit recognised under auto, and samples at fault left out.
#include "BatchProcess.h"
#include "DiagnosticWords.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "engine/FolderJob.h"
#include "files/PresetFileWriter.h"
#include "mapping/DrumMap.h"
#include "mapping/LoudnessLayers.h"
#include "preset/PresetTemplate.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace sorvane;

TEST (KitLoudness, LayersRiseWithTheirNumbersAndTakesDoNot)
{
    struct Case
    {
        const char* what;
        std::vector<double> decibels; // in the order of the names' numbers
        LoudnessSet expected;
    };

    const Case cases[] = {
        { "layers rising by a few dB each", { -30, -27, -24, -21 }, LoudnessSet::layersRising },
        { "layers numbered from the hardest down", { -12, -18, -24 }, LoudnessSet::layersFalling },
        { "two layers far apart", { -20, -12 }, LoudnessSet::layersRising },
        { "hard layers that reach the same level, as a real kit's do",
          { -37.0, -30.3, -26.8, -22.1, -15.2, -13.7, -13.6, -13.0 },
          LoudnessSet::layersRising },
        { "takes within a fraction of a dB", { -20.2, -20.5, -19.9, -20.1 }, LoudnessSet::takes },
        { "takes rising by less than layers do", { -20, -19, -18.2 }, LoudnessSet::takes },
        { "a set that rises and falls", { -30, -20, -30, -20, -30 }, LoudnessSet::takes },
        { "a loud one among soft ones", { -30, -30.2, -18, -29.8 }, LoudnessSet::takes },
        { "one sample alone", { -10 }, LoudnessSet::takes },
    };

    for (auto& c : cases)
        EXPECT_EQ (judgeLoudness (c.decibels), c.expected) << c.what;

    // Placed by loudness on the MIDI curve, the loudest at 127, each reaching halfway up.
    using Ranges = std::vector<std::pair<int, int>>;
    EXPECT_EQ (placeVelocitiesByLoudness ({ -12, -6, 0 }), (Ranges { { 1, 76 }, { 77, 108 }, { 109, 127 } }));
    EXPECT_EQ (placeVelocitiesByLoudness ({ -40, 0 }), (Ranges { { 1, 69 }, { 70, 127 } }));
    EXPECT_EQ (placeVelocitiesByLoudness ({ -3, -3 }), (Ranges { { 1, 126 }, { 127, 127 } }))
        << "each layer keeps a velocity";
}

namespace
{
    SampleReading hit (const char* name, std::optional<double> decibels)
    {
        FileNote note;
        note.opened = true;

        if (decibels.has_value())
            note.loudness = SampleLoudness { *decibels, *decibels + 10 };

        return { name, note };
    }

    juce::String describe (const MapLine& line)
    {
        const auto& e = line.entry;
        return juce::String (e.rootNote) + " v" + juce::String (e.loVel) + "-" + juce::String (e.hiVel)
               + (e.seqPosition > 0 ? " rr" + juce::String (e.seqPosition) : juce::String())
               + (e.tags.isNotEmpty() ? " tags " + e.tags : juce::String())
               + (e.silencedByTags.isNotEmpty() ? " silenced by " + e.silencedByTags : juce::String()) + " "
               + e.fileName;
    }

    juce::StringArray describe (const SampleMap& map)
    {
        juce::StringArray lines;

        for (auto& line : map.lines)
            lines.add (describe (line));

        return lines;
    }

    const std::vector<SampleReading> measuredKit {
        hit ("Clap.wav", -30),         hit ("Clap_Hard.wav", -18),    hit ("HH Closed.wav", -20),
        hit ("HH Open.wav", -22),      hit ("HH Pedal.wav", -25),     hit ("SN_01.wav", -32),
        hit ("SN_02.wav", -26),        hit ("SN_03.wav", -21),        hit ("Cowbell_01.wav", -20.1),
        hit ("Cowbell_02.wav", -20.4), hit ("Cowbell_03.wav", -19.9),
    };
} // namespace

TEST (KitLoudness, ADrumMapTellsLayersFromTakesAndChokesTheHat)
{
    MapOptions options;
    options.mode = MapMode::drums;
    const auto map = mapDrumKit (measuredKit, options);

    EXPECT_EQ (describe (map),
               juce::StringArray ({ "38 v1-42 SN_01.wav",
                                    "38 v43-84 SN_02.wav",
                                    "38 v85-127 SN_03.wav",
                                    "39 v1-63 Clap.wav",
                                    "39 v64-127 Clap_Hard.wav",
                                    "42 v1-127 tags closed-hat HH Closed.wav",
                                    "44 v1-127 tags closed-hat HH Pedal.wav",
                                    "46 v1-127 silenced by closed-hat HH Open.wav",
                                    "56 v1-127 rr1 Cowbell_01.wav",
                                    "56 v1-127 rr2 Cowbell_02.wav",
                                    "56 v1-127 rr3 Cowbell_03.wav" }));
    EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::detail),
               juce::StringArray ({ "SN_01.wav: velocity layers on D2 (38), softest first, as their loudness follows "
                                    "their numbers: SN_01.wav -32.0 dB, SN_02.wav -26.0 dB, SN_03.wav -21.0 dB "
                                    "(--layers=loudness places their velocities by it)",
                                    "Cowbell_01.wav: round-robin takes on G#3 (56), as their loudness does not follow "
                                    "their numbers: Cowbell_01.wav -20.1 dB, Cowbell_02.wav -20.4 dB, Cowbell_03.wav "
                                    "-19.9 dB",
                                    "HH Open.wav: the open hat on A#2 (46) is silenced by the closed and pedal hats, "
                                    "as a hi-hat is (--no-choke lets it ring)" }));
    EXPECT_FALSE (hasProblems (map.diagnostics));

    // Not measured, numbers stay takes, and nothing is said of their loudness.
    const auto unheard = mapDrumKit ({ hit ("SN_01.wav", {}), hit ("SN_02.wav", {}) }, options);
    EXPECT_EQ (describe (unheard), juce::StringArray ({ "38 v1-127 rr1 SN_01.wav", "38 v1-127 rr2 SN_02.wav" }));
    EXPECT_TRUE (linesOf (unheard.diagnostics, Diagnostic::Severity::detail).isEmpty());

    // Stereo pairs by their numbers: each number's halves one layer, or one take.
    const auto pairs = mapDrumKit ({ hit ("Snare 1 L.wav", -31),
                                     hit ("Snare 1 R.wav", -29),
                                     hit ("Snare 2 L.wav", -24),
                                     hit ("Snare 2 R.wav", -24),
                                     hit ("Cowbell 1 L.wav", -20),
                                     hit ("Cowbell 1 R.wav", -20.2),
                                     hit ("Cowbell 2 L.wav", -20.3),
                                     hit ("Cowbell 2 R.wav", -20) },
                                   options);
    EXPECT_EQ (describe (pairs),
               juce::StringArray ({ "38 v1-63 Snare 1 L.wav",
                                    "38 v1-63 Snare 1 R.wav",
                                    "38 v64-127 Snare 2 L.wav",
                                    "38 v64-127 Snare 2 R.wav",
                                    "56 v1-127 rr1 Cowbell 1 L.wav",
                                    "56 v1-127 rr1 Cowbell 1 R.wav",
                                    "56 v1-127 rr2 Cowbell 2 L.wav",
                                    "56 v1-127 rr2 Cowbell 2 R.wav" }));
    EXPECT_FALSE (hasProblems (pairs.diagnostics));

    // The velocities by loudness, and the hat left ringing.
    options.layersByLoudness = true;
    options.choke = false;
    const auto byLoudness = mapDrumKit (measuredKit, options);
    EXPECT_EQ (describe (byLoudness),
               juce::StringArray ({ "38 v1-81 SN_01.wav",
                                    "38 v82-111 SN_02.wav",
                                    "38 v112-127 SN_03.wav",
                                    "39 v1-95 Clap.wav",
                                    "39 v96-127 Clap_Hard.wav",
                                    "42 v1-127 HH Closed.wav",
                                    "44 v1-127 HH Pedal.wav",
                                    "46 v1-127 HH Open.wav",
                                    "56 v1-127 rr1 Cowbell_01.wav",
                                    "56 v1-127 rr2 Cowbell_02.wav",
                                    "56 v1-127 rr3 Cowbell_03.wav" }));

    // Said as it was done: the velocities by the loudness heard, and no hat silenced.
    const auto details = linesOf (byLoudness.diagnostics, Diagnostic::Severity::detail);
    ASSERT_EQ (details.size(), 2);
    EXPECT_FALSE (details[0].contains ("--layers")) << details[0];
    EXPECT_FALSE (details.joinIntoString ("\n").contains ("open hat"));
}

TEST (KitLoudness, ADrumThatDoesNotRiseIsLayeredByItsNumbersWhereTheRestOfTheKitRises)
{
    // Eight drums rising with their numbers, and a rimshot and a cowbell that do not.
    const auto kit = [] (double rimSpread)
    {
        std::vector<SampleReading> readings;

        for (auto drum : { "Kick", "Snare", "Ride", "Crash", "China", "Splash", "Clap", "Tambourine" })
            for (int n = 1; n <= 3; ++n)
                readings.push_back (
                    hit ((juce::String (drum) + "_0" + juce::String (n) + ".wav").toRawUTF8(), -30.0 + 6.0 * n));

        readings.push_back (hit ("Rimshot_01.wav", -24));
        readings.push_back (hit ("Rimshot_02.wav", -24 + rimSpread));
        readings.push_back (hit ("Rimshot_03.wav", -24 + rimSpread / 2));
        readings.push_back (hit ("Cowbell_01.wav", -20.1));
        readings.push_back (hit ("Cowbell_02.wav", -20.4));
        return readings;
    };

    MapOptions options;
    options.mode = MapMode::drums;
    const auto lineOf = [] (const SampleMap& map, const char* file)
    {
        for (auto& line : map.lines)
            if (line.entry.fileName == file)
                return describe (line);

        return juce::String();
    };

    // Spanning as far as layers do, the rimshot is layered by its numbers; the cowbell's takes of
    // one loudness stay takes.
    const auto wide = mapDrumKit (kit (8), options);
    EXPECT_EQ (lineOf (wide, "Rimshot_01.wav"), "37 v1-42 Rimshot_01.wav");
    EXPECT_EQ (lineOf (wide, "Rimshot_02.wav"), "37 v43-84 Rimshot_02.wav");
    EXPECT_EQ (lineOf (wide, "Rimshot_03.wav"), "37 v85-127 Rimshot_03.wav");
    EXPECT_EQ (lineOf (wide, "Cowbell_02.wav"), "56 v1-127 rr2 Cowbell_02.wav");
    EXPECT_TRUE (
        linesOf (wide.diagnostics, Diagnostic::Severity::detail)
            .contains (
                "Rimshot_01.wav: velocity layers on C#2 (37) by their numbers, as the kit's other "
                "numbered drums rise with theirs, though their loudness does not follow them: "
                "Rimshot_01.wav -24.0 dB, Rimshot_02.wav -16.0 dB, Rimshot_03.wav -20.0 dB (--layers=loudness places "
                "their velocities by it)"));

    // Within what takes of one stroke vary, it stays a set of takes.
    EXPECT_EQ (lineOf (mapDrumKit (kit (2), options), "Rimshot_02.wav"), "37 v1-127 rr2 Rimshot_02.wav");

    // With fewer drums rising than four in five, nothing is layered for the kit's sake.
    auto fewer = kit (8);
    fewer.erase (fewer.begin(), fewer.begin() + 12);
    EXPECT_EQ (lineOf (mapDrumKit (fewer, options), "Rimshot_02.wav"), "37 v1-127 rr2 Rimshot_02.wav");
}

TEST (KitLoudness, AutoMapsAKitByItsNamesAndLeavesOutWhatCannotBePlaced)
{
    MapOptions options;
    options.mode = MapMode::automatic;
    options.checkPitch = false;

    // Drums' names and no notes: a kit, whatever the pitch check says.
    const auto kit = mapSamples ({ hit ("bd_01.wav", {}), hit ("sd_01.wav", {}), hit ("Zap.wav", {}) }, options);
    EXPECT_EQ (describe (kit),
               juce::StringArray ({ "36 v1-127 bd_01.wav", "38 v1-127 sd_01.wav", "60 v1-127 Zap.wav" }));
    EXPECT_EQ (linesOf (kit.diagnostics, Diagnostic::Severity::notice)[0],
               "the names here name the drums of a kit, and no notes: mapped as a drum kit, each on its General MIDI "
               "key (--map=drums)");

    // A note in a name, or drums in too few of them, and it is not; a note in one name alone of
    // eight or more is a tuned hit of a kit, and percussion General MIDI has no key for is a kit's.
    const struct
    {
        std::vector<const char*> names;
        bool isKit;
    } folders[] = {
        { { "bd_01.wav", "sd C3.wav" }, false },
        { { "bd_01.wav", "Pad 1.wav", "Pad 2.wav" }, false },
        { { "Kick.wav",
            "Snare.wav",
            "Hat Closed.wav",
            "Hat Open.wav",
            "Crash.wav",
            "Tom 1.wav",
            "Tom 2.wav",
            "trimo-c3.wav" },
          true },
        { { "Kick.wav",
            "Snare.wav",
            "Hat Closed.wav",
            "Hat Open.wav",
            "Crash.wav",
            "Tom 1.wav",
            "Bell C5.wav",
            "trimo-c3.wav",
            "Ride.wav" },
          false },
        { { "Tom C2.wav",
            "Tom D2.wav",
            "Tom E2.wav",
            "Tom F2.wav",
            "Tom G2.wav",
            "Tom A2.wav",
            "Tom B2.wav",
            "Tom C3.wav" },
          false },
        { { "Djembe1 Slap.wav", "Djembe1 Tone.wav", "Dununba1 Head Hit.wav", "Kenkeni1 Bell Mute.wav" }, true },
        { { "beats_01-10.flac", "beats_01-11.flac", "beats_02-10.flac" }, true },
    };

    for (auto& folder : folders)
    {
        std::vector<SampleReading> readings;

        for (auto* name : folder.names)
            readings.push_back (hit (name, {}));

        EXPECT_EQ (namesReadAsKit (readings, options), folder.isKit) << folder.names.back();
    }

    // The lone note is named, and its hit keeps its key.
    const auto tuned = mapSamples ({ hit ("Kick.wav", {}),
                                     hit ("Snare.wav", {}),
                                     hit ("Hat Closed.wav", {}),
                                     hit ("Hat Open.wav", {}),
                                     hit ("Crash.wav", {}),
                                     hit ("Tom 1.wav", {}),
                                     hit ("Tom 2.wav", {}),
                                     hit ("trimo-c3.wav", {}) },
                                   options);
    EXPECT_EQ (linesOf (tuned.diagnostics, Diagnostic::Severity::notice)[0],
               "the names here name the drums of a kit, and no notes but trimo-c3.wav's: mapped as a drum kit, each on "
               "its General MIDI key (--map=drums)");
    EXPECT_EQ (describe (tuned).joinIntoString ("; "),
               "36 v1-127 Kick.wav; 38 v1-127 Snare.wav; 41 v1-127 Tom 2.wav; 42 v1-127 tags closed-hat Hat "
               "Closed.wav; 46 v1-127 silenced by closed-hat Hat Open.wav; 48 v1-127 trimo-c3.wav; 49 v1-127 "
               "Crash.wav; 50 v1-127 Tom 1.wav");
    EXPECT_FALSE (hasProblems (tuned.diagnostics));

    // Left out for its problem, named with it, and the rest mapped.
    options.mode = MapMode::names;
    options.leaveOutProblems = true;
    const auto rest =
        mapSamples ({ hit ("Cello C2.wav", {}), hit ("Cello.wav", {}), hit ("Cello E2.wav", {}) }, options);
    EXPECT_EQ (rest.lines.size(), 2u);
    EXPECT_FALSE (hasProblems (rest.diagnostics));
    EXPECT_EQ (linesOf (rest.diagnostics, Diagnostic::Severity::notice),
               juce::StringArray ({ "Cello.wav: left out (--leave-out-problems): no note in the name" }));
}

namespace
{
    using namespace SampleFileBytes;

    void writeSample (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    std::string hitFile (double level, double seconds = 0.3, double decay = 0.15, std::uint32_t seed = 1)
    {
        return SynthesisedSounds::toWavFile (SynthesisedSounds::noise (seconds, level, decay, seed));
    }

    SampleEntry entry (const char* name, int key, int loVel = 1, int hiVel = 127)
    {
        return { name, key, key, key, loVel, hiVel };
    }

    // The kit laid out here: numbered layers, an unnamed soft layer, a broken trailing chunk and
    // hats to choke.
    juce::File layOutKit (const ScopedTempFolder& temp)
    {
        const auto kit = temp.makeFolder ("Kit");
        const double levels[] = { 0.05, 0.1, 0.2, 0.4 };

        for (int i = 0; i < 4; ++i)
            writeSample (kit.getChildFile ("SN_0" + juce::String (i + 1) + ".wav"), hitFile (levels[i], 0.3, 0.15, 7));

        writeSample (kit.getChildFile ("Clap.wav"), hitFile (0.1));
        writeSample (kit.getChildFile ("Clap_Hard.wav"), hitFile (0.4));

        // Its audio whole, a LIST chunk after it claiming more than the file holds.
        auto kick = hitFile (0.3) + riffChunk ("LIST", "INFO", 0x7ffffff0u);
        kick.replace (4, 4, littleEndian ((unsigned) kick.size() - 8, 4));
        writeSample (kit.getChildFile ("Kick.wav"), kick);

        writeSample (kit.getChildFile ("HH Closed.wav"), hitFile (0.3, 0.2, 0.05, 2));
        writeSample (kit.getChildFile ("HH Open.wav"), hitFile (0.3, 1.5, 2.0, 3));
        return kit;
    }
} // namespace

TEST (KitBatch, AKitOfNumberedLayersABrokenChunkAndHatsMapsToTheExactBytes)
{
    ScopedTempFolder temp;
    const auto kit = layOutKit (temp);

    auto closed = entry ("HH Closed.wav", 42);
    closed.tags = "closed-hat";
    auto open = entry ("HH Open.wav", 46);
    open.silencedByTags = "closed-hat";
    const std::vector<SampleEntry> expected { entry ("Kick.wav", 36),
                                              entry ("SN_01.wav", 38, 1, 31),
                                              entry ("SN_02.wav", 38, 32, 63),
                                              entry ("SN_03.wav", 38, 64, 95),
                                              entry ("SN_04.wav", 38, 96, 127),
                                              entry ("Clap.wav", 39, 1, 63),
                                              entry ("Clap_Hard.wav", 39, 64, 127),
                                              closed,
                                              open };
    const auto bytes = [] (const std::vector<SampleEntry>& entries)
    { return toBytes (toCrLfUtf8 (buildPresetDocument (entries, presetTemplateText).text)); };

    for (auto* mode : { "--map=drums", "--map=auto" })
    {
        const auto run = runBatchProcess ({ mode, "Kit" }, temp.get());
        EXPECT_EQ (run.status, 0) << mode << run.err;
        EXPECT_NE (run.err.find (path (kit.getChildFile ("Kick.wav"))
                                 + ": its LIST chunk runs past the end of the file, after the audio, which is read all "
                                   "the same\n"),
                   std::string::npos)
            << run.err;
        EXPECT_EQ (readBytes (getPresetFileFor (kit)), bytes (expected)) << mode;
    }

    const auto dryRun = runBatchProcess ({ "--map=drums", "--dry-run", "Kit" }, temp.get());
    EXPECT_NE (
        dryRun.err.find ("/SN_01.wav: velocity layers on D2 (38), softest first, as their loudness follows their "
                         "numbers: SN_01.wav -"),
        std::string::npos)
        << dryRun.err;

    // --no-choke leaves the hats untagged; nothing else changes.
    auto ringing = expected;
    ringing[7].tags = ringing[8].silencedByTags = {};
    EXPECT_EQ (runBatchProcess ({ "--map=drums", "--no-choke", "Kit" }, temp.get()).status, 0);
    EXPECT_EQ (readBytes (getPresetFileFor (kit)), bytes (ringing));
}

namespace
{
    // The rendered output's energy after its first tenth of a second.
    double tailEnergy (const juce::File& wav)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));

        if (reader == nullptr)
            return -1;

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        const auto from = (int) (reader->sampleRate * 0.3);
        double energy = 0;

        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = from; i < audio.getNumSamples(); ++i)
                energy += (double) audio.getSample (c, i) * audio.getSample (c, i);

        return energy;
    }
} // namespace

TEST (KitBatch, TheClosedHatStopsTheOpenOneAsItIsPlayed)
{
    ScopedTempFolder temp;
    layOutKit (temp);

    // The open hat rings for a second and a half; the closed one is over in a fifth.
    const auto render = [&temp] (const char* notes, bool choke)
    {
        std::vector<std::string> arguments { "--map=drums", std::string ("--render=") + notes, "--output=out.wav" };

        if (! choke)
            arguments.push_back ("--no-choke");

        arguments.push_back ("Kit");
        const auto run = runBatchProcess (arguments, temp.get());
        EXPECT_EQ (run.status, 0) << run.err;
        return tailEnergy (temp.get().getChildFile ("out.wav"));
    };

    const auto openAlone = render ("46:127:1", true);
    const auto choked = render ("46:127:1,42:127:1", true);
    const auto ringing = render ("46:127:1,42:127:1", false);
    ASSERT_GT (openAlone, 1.0);
    EXPECT_LT (choked, openAlone * 1e-6) << "the open hat rings on under the closed one";
    EXPECT_GT (ringing, openAlone * 0.9) << "--no-choke silences the open hat all the same";
}

TEST (KitBatch, LeavingOutProblemsWritesTheRestWithAnExitStatusOfItsOwn)
{
    ScopedTempFolder temp;
    const auto cello = temp.makeFolder ("Cello");

    for (auto* name : { "Cello C2.wav", "Cello E2.wav", "Cello.wav" })
        writeSample (cello.getChildFile (name), wavFile ({ wavFormatChunk(), wavDataChunk (3) }));

    const auto refused = runBatchProcess ({ "--map=names", "Cello" }, temp.get());
    EXPECT_EQ (refused.status, 1);
    EXPECT_FALSE (getPresetFileFor (cello).exists());

    const auto run = runBatchProcess ({ "--map=names", "--leave-out-problems", "Cello" }, temp.get());
    EXPECT_EQ (run.status, 3) << run.err;
    EXPECT_EQ (run.err,
               "sorvane-batch: " + path (cello.getChildFile ("Cello.wav"))
                   + ": left out (--leave-out-problems): no note in the name\n");
    EXPECT_EQ (readSamplePaths (getPresetFileFor (cello)), juce::StringArray ({ "Cello C2.wav", "Cello E2.wav" }));

    // With nothing at fault, it is a run as any other.
    ASSERT_TRUE (cello.getChildFile ("Cello.wav").deleteFile());
    EXPECT_EQ (runBatchProcess ({ "--map=names", "--leave-out-problems", "Cello" }, temp.get()).status, 0);
    EXPECT_EQ (runBatchProcess ({ "--leave-out-problems", "Cello" }, temp.get()).status, 2)
        << "the order mode has no problems to leave out";
}
