// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagnosticWords.h"

#include "mapping/DrumMap.h"
#include "mapping/DrumName.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST (DrumName, ReadsTheDrumFromTheWordsKitsAreNamedWith)
{
    struct Case
    {
        const char* name;
        int key; // 0 for a tom, -1 for words not known
        const char* identity;
        int take = -1;
    };

    const Case cases[] = {
        { "Kick.wav", 36, "kick" },
        { "BD_01.aiff", 36, "bd", 1 },
        { "bd_02.wav", 36, "bd", 2 },
        { "Bass Drum Hard.wav", 36, "bass drum" },
        { "808_SD.wav", 38, "sd", 808 },
        { "Snare-Softest.wav", 38, "snare" },
        { "sn 3.wav", 38, "sn", 3 },
        { "Rim.wav", 37, "rim" },
        { "Snare Rim-Hard.wav", 37, "snare rim" },
        { "SideStick.wav", 37, "side stick" },
        { "clap_01.wav", 39, "clap", 1 },
        { "Hat Closed-Hard.wav", 42, "hat closed" },
        { "HiHat.wav", 42, "hi hat" },
        { "hh_closed_03.wav", 42, "hh closed", 3 },
        { "CHH.wav", 42, "chh" },
        { "Hat Open-Soft.wav", 46, "hat open" },
        { "OHH 2.wav", 46, "ohh", 2 },
        { "Hat Pedal.wav", 44, "hat pedal" },
        { "PH.wav", 44, "ph" },
        { "Crash-Hard.wav", 49, "crash" },
        { "Crash2.wav", 49, "crash 2" },
        { "Crash 2.wav", 49, "crash", 2 },
        { "HH2_01.aiff", 42, "hh 2", 1 },
        { "Ride-0.wav", 51, "ride", 0 },
        { "hhclosed_03.flac", 42, "hh closed", 3 },
        { "HiHatSemiopen-2.wav", 46, "hi hat semi open", 2 },
        { "CrashRide18Bell-1.wav", 53, "crash ride 18 bell", 1 },
        { "crash16i__ride2.flac", 51, "crash 16 i ride", 2 },
        { "bassdrum-4mics-br-stereo-soft2.flac", 36, "bassdrum mics br stereo 4", 2 },
        { "jsnare_01.flac", 38, "j snare", 1 },
        { "Ride Rock.wav", 51, "ride rock" },
        { "Ride Bell.wav", 53, "ride bell" },
        { "Bell.wav", 53, "bell" },
        { "China.wav", 52, "china" },
        { "Splash.wav", 55, "splash" },
        { "Tambourine.wav", 54, "tambourine" },
        { "Cowbell-Softest.wav", 56, "cowbell" },
        { "808_CB.wav", 56, "cb", 808 },
        { "Shaker.wav", 70, "shaker" },
        { "Maracas.wav", 70, "maracas" },
        { "Conga Low.wav", 64, "conga low" },
        { "Conga Mute.wav", 62, "conga mute" },
        { "Bongo Hi.wav", 60, "bongo hi" },
        { "Timbale Lo.wav", 66, "timbale lo" },
        { "Agogo High.wav", 67, "agogo high" },
        { "Claves.wav", 75, "claves" },
        { "Wood Block Low.wav", 77, "wood block low" },
        { "Triangle Mute.wav", 80, "triangle mute" },
        { "Guiro Long.wav", 74, "guiro long" },
        { "Tom Hi-Soft.wav", 0, "tom hi" },
        { "Tom1.wav", 0, "tom 1" },
        { "floor_tom_02.wav", 0, "floor tom", 2 },
        { "Zap.wav", -1, "zap" },
        { "Kick v2 rr3 L.wav", 36, "kick" },
        { "hh_ped.wav", 44, "hh ped" },
        { "VariBreaks Hat 1 Pd.wav", 44, "vari breaks hat pd", 1 },
        { "Djembe1 Slap.wav", 62, "djembe 1 slap" },
        { "Djembe2 Bass.wav", 64, "djembe 2 bass" },
        { "Sangban1 Head Hit.wav", -1, "sangban 1 head hit" },
        { "Sangban1 Bell Hit.wav", -1, "sangban 1 bell hit" },
        { "beats_01-10.flac", -1, "beats 01", 10 },
    };

    for (auto& c : cases)
    {
        const auto drum = readDrumName (c.name);
        EXPECT_EQ (drum.isTom ? 0 : drum.key.value_or (-1), c.key) << c.name;
        EXPECT_TRUE (drum.namesADrum() || juce::String (c.name).startsWith ("Zap")) << c.name;
        EXPECT_EQ (drum.identity, c.identity) << c.name;
        EXPECT_EQ (drum.take.value_or (-1), c.take) << c.name;
    }
}

namespace
{
    std::vector<SampleReading> kit (std::initializer_list<const char*> names)
    {
        std::vector<SampleReading> readings;

        for (auto* name : names)
        {
            FileNote note;
            note.opened = true;
            readings.push_back ({ name, note });
        }

        return readings;
    }

    juce::StringArray describe (const SampleMap& map)
    {
        juce::StringArray lines;

        for (auto& line : map.lines)
        {
            const auto& e = line.entry;
            lines.add (juce::String (e.rootNote) + " " + juce::String (e.loNote) + "-" + juce::String (e.hiNote) + " v"
                       + juce::String (e.loVel) + "-" + juce::String (e.hiVel)
                       + (e.seqPosition > 0 ? " rr" + juce::String (e.seqPosition) + "/" + juce::String (e.seqLength)
                                            : juce::String())
                       + " " + e.fileName);
        }

        return lines;
    }
} // namespace

TEST (DrumMap, EveryDrumOnItsGeneralMidiKeyWithItsLayersAndTakes)
{
    const MapOptions options { MapMode::drums, MiddleC::c4, true };

    // A kit named as Hydrogen's are: loudness words for layers, numbers for takes.
    const auto map = mapDrumKit (kit ({ "Crash-Hard.wav",
                                        "Crash-Soft.wav",
                                        "Hat Closed-Hard.wav",
                                        "Kick-Hard.wav",
                                        "Kick-Soft.wav",
                                        "Snare_01.wav",
                                        "Snare_02.wav",
                                        "Snare_03.wav",
                                        "Tom Floor.wav",
                                        "Tom Hi.wav",
                                        "Tom Mid.wav",
                                        "Zap.wav",
                                        "Zap 2.wav" }),
                                 options);
    EXPECT_EQ (describe (map),
               juce::StringArray ({ "36 36-36 v1-63 Kick-Soft.wav",
                                    "36 36-36 v64-127 Kick-Hard.wav",
                                    "38 38-38 v1-127 rr1/3 Snare_01.wav",
                                    "38 38-38 v1-127 rr2/3 Snare_02.wav",
                                    "38 38-38 v1-127 rr3/3 Snare_03.wav",
                                    "41 41-41 v1-127 Tom Floor.wav",
                                    "42 42-42 v1-127 Hat Closed-Hard.wav",
                                    "47 47-47 v1-127 Tom Mid.wav",
                                    "49 49-49 v1-63 Crash-Soft.wav",
                                    "49 49-49 v64-127 Crash-Hard.wav",
                                    "50 50-50 v1-127 Tom Hi.wav",
                                    "60 60-60 v1-127 rr1/2 Zap.wav",
                                    "60 60-60 v1-127 rr2/2 Zap 2.wav" }));
    // A sample without a number beside one with a number is the first of its takes.
    EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::problem), juce::StringArray());
    EXPECT_EQ (
        linesOf (map.diagnostics, Diagnostic::Severity::notice),
        juce::StringArray ({ "Zap.wav: no drum of the General MIDI map in its name (zap): on the free key C4 (60)" }));
    EXPECT_EQ (kindsOf (map.diagnostics, Diagnostic::Severity::notice), std::vector { Diagnostic::Kind::drumNotKnown });
}

TEST (DrumMap, SecondDrumsOfAKindAndNotesTheNamesGive)
{
    const MapOptions options { MapMode::drums, MiddleC::c4, true };
    const auto map = mapDrumKit (kit ({ "Crash1.wav",
                                        "Crash2.wav",
                                        "Crash3.wav",
                                        "Jazz Kick.wav",
                                        "Rock Kick.wav",
                                        "Perc C5.wav",
                                        "100.wav",
                                        "Tom 1.wav",
                                        "Tom 2.wav" }),
                                 options);
    EXPECT_EQ (describe (map),
               juce::StringArray ({ "35 35-35 v1-127 Rock Kick.wav",
                                    "36 36-36 v1-127 Jazz Kick.wav",
                                    "41 41-41 v1-127 Tom 2.wav",
                                    "49 49-49 v1-127 Crash1.wav",
                                    "50 50-50 v1-127 Tom 1.wav",
                                    "57 57-57 v1-127 Crash2.wav",
                                    "60 60-60 v1-127 Crash3.wav",
                                    "72 72-72 v1-127 Perc C5.wav",
                                    "100 100-100 v1-127 100.wav" }));
    EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::notice),
               juce::StringArray ({ "Crash3.wav: another drum of its kind (crash 3): on the free key C4 (60)" }));
    EXPECT_EQ (kindsOf (map.diagnostics, Diagnostic::Severity::notice), std::vector { Diagnostic::Kind::drumNotKnown });
}

TEST (DrumMap, AHydrogenKitNamedWithAbbreviationsMapsOntoItsKeys)
{
    // The file names of one of Debian's Hydrogen kits (Millo_MultiLayered3), as they are.
    const auto map = mapDrumKit (
        kit ({ "bd_01.flac", "bd_02.flac", "bd_03.flac", "cc_01.flac", "cc_02.flac", "ft_01.flac", "ft_02.flac",
               "hh_01.flac", "hh_02.flac", "hh_p.flac",  "ho_01.flac", "ho_02.flac", "mc_cb.flac", "rc_01.flac",
               "rs_01.flac", "rs_02.flac", "sd_01.flac", "sd_02.flac", "t1_01.flac", "t1_02.flac", "t2_01.flac" }),
        { MapMode::drums, MiddleC::c4, true });
    juce::StringArray keys;

    for (auto& line : map.lines)
        keys.addIfNotAlreadyThere (juce::String (line.entry.rootNote) + " "
                                   + line.entry.fileName.upToFirstOccurrenceOf ("_", false, false));

    EXPECT_EQ (keys,
               juce::StringArray ({ "36 bd",
                                    "37 rs",
                                    "38 sd",
                                    "41 ft",
                                    "42 hh",
                                    "44 hh",
                                    "46 ho",
                                    "47 t2",
                                    "49 cc",
                                    "50 t1",
                                    "51 rc",
                                    "56 mc" }));
    EXPECT_FALSE (hasProblems (map.diagnostics));
    EXPECT_TRUE (linesOf (map.diagnostics, Diagnostic::Severity::notice).isEmpty());
}

// Where drums claim one key, the one its words name most closely takes it, whatever the names'
// order, and toms keep off a key a name's note takes; a hat's lone "p" is its pedal only where
// no other sample of the kit is marked by dynamics and none is the pedal hat.
TEST (DrumMap, TheClosestDrumTakesItsKeyAndALonePOnAHatIsItsPedal)
{
    const MapOptions options { MapMode::drums, MiddleC::c4, true };
    const struct
    {
        std::initializer_list<const char*> names;
        std::initializer_list<const char*> lines;
    } cases[] = {
        { { "Hat Half Open.wav", "Hat Open.wav", "Hat Closed.wav" },
          { "42 42-42 v1-127 Hat Closed.wav", "46 46-46 v1-127 Hat Open.wav", "60 60-60 v1-127 Hat Half Open.wav" } },
        { { "Rim Shot.wav", "Side Stick.wav", "Hat Choke.wav", "Hat Closed.wav" },
          { "37 37-37 v1-127 Side Stick.wav",
            "42 42-42 v1-127 Hat Closed.wav",
            "60 60-60 v1-127 Rim Shot.wav",
            "61 61-61 v1-127 Hat Choke.wav" } },
        { { "hh_01.wav", "hh_02.wav", "hh_p.wav" },
          { "42 42-42 v1-127 rr1/2 hh_01.wav", "42 42-42 v1-127 rr2/2 hh_02.wav", "44 44-44 v1-127 hh_p.wav" } },
        { { "hh_f.wav", "hh_p.wav", "sn_f.wav", "sn_p.wav" },
          { "38 38-38 v1-63 sn_p.wav",
            "38 38-38 v64-127 sn_f.wav",
            "42 42-42 v1-63 hh_p.wav",
            "42 42-42 v64-127 hh_f.wav" } },
        { { "hh.wav", "hh_p.wav", "sn_f.wav" },
          { "38 38-38 v1-127 sn_f.wav", "42 42-42 v1-63 hh_p.wav", "42 42-42 v64-127 hh.wav" } },
        { { "Tom 1.wav", "Tom 2.wav", "Tom 3.wav", "Tom 4.wav", "Tom 5.wav", "Tuned C3.wav" },
          { "41 41-41 v1-127 Tom 5.wav",
            "43 43-43 v1-127 Tom 4.wav",
            "45 45-45 v1-127 Tom 3.wav",
            "47 47-47 v1-127 Tom 2.wav",
            "48 48-48 v1-127 Tuned C3.wav",
            "50 50-50 v1-127 Tom 1.wav" } },
        { { "Hat Pedal.wav", "hh_p.wav", "hh.wav" },
          { "42 42-42 v1-63 hh_p.wav", "42 42-42 v64-127 hh.wav", "44 44-44 v1-127 Hat Pedal.wav" } },
    };

    for (auto& c : cases)
    {
        auto map = mapDrumKit (kit (c.names), options);
        EXPECT_EQ (describe (map), juce::StringArray (c.lines)) << *c.names.begin();
        EXPECT_FALSE (hasProblems (map.diagnostics)) << *c.names.begin();
    }
}
