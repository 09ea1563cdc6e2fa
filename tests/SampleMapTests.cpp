// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagnosticWords.h"
#include "TestHelpers.h"

#include "mapping/SampleMap.h"

#include <gtest/gtest.h>

#include <map>

using namespace sorvane;

namespace
{
    // The convention decides which octave number MIDI note 60 carries, so the same name moves by
    // 12 per step: C2 is note 36 with c4, 48 with c3 and 24 with c5.
    constexpr auto c4 = MiddleC::c4;
    constexpr auto c3 = MiddleC::c3;
    constexpr auto c5 = MiddleC::c5;
    // Lies outside MIDI notes 0 to 127, so value_or (none) cannot mistake a missing note for a
    // real one; the tables use the same value for a missing take.
    constexpr int none = -1;

    // Makes a sample for layOutSamples without going through mapSamples. The layer is not built by
    // hand: its token is put into a made-up file name and read by readSampleName, so the kind and
    // rank are those the parser gives. With "v2" the name read is "x v2.wav".
    PlacedSample placed (const char* name, int root, const char* layerName = "")
    {
        // The take and the stereo side are not given here and keep their defaults, so samples made
        // this way differ in name, root and velocity layer alone; take() below fills in the rest.
        PlacedSample sample { name, root, {} };

        // Tests the first character for the terminator. An empty layerName leaves the default
        // layer, the state of a sample whose name gives none.
        if (*layerName != 0)
            sample.layer = readSampleName (juce::String ("x ") + layerName + ".wav", c4).layer;

        return sample;
    }
} // namespace

// Runs each name through readSampleName under one middle C convention and checks both outcomes
// together: the note, and the words of the problem if the name is ambiguous or out of range. A
// name can also give no note without any problem, as "Piano F.wav" does, so the two are listed
// apart.
TEST (NoteNames, ReadsTheNoteOfAFileNameAsItIsWritten)
{
    struct Case
    {
        const char* name;
        MiddleC middleC;
        int note; // none for no note
        // The start of the problem's words, not the whole of them. Left empty it means more than a
        // match with anything: the check below then demands that there be no problem at all.
        const char* problemStart = "";
    };

    // With c4 a note is (octave + 1) * 12 plus its step in the octave, so D#2 is 3 * 12 + 3 = 39.
    // Accidentals may cross the octave line: Cb3 is 48 - 1 = 47 and B#3 is 59 + 1 = 60, the octave
    // number staying that of the letter. A range check follows: G9 is 127 and passes, G#9 would be
    // 128 and is reported.
    const Case cases[] = {
        { "Cello C2.wav", c4, 36 },
        { "Cello C2.wav", c3, 48 },
        { "Cello D#2.wav", c4, 39 },
        { "Cello-F#2-v2.aif", c4, 42 },
        { "piano c4 soft.wav", c4, 60 },
        { "Bb3.wav", c4, 58 },
        { "bb3.wav", c4, 58 },
        { "Cb3.wav", c4, 47 },
        { "B#3.wav", c4, 60 },
        { "E#3.wav", c4, 53 },
        { "Fb3.wav", c4, 52 },
        { "Low_C-1.wav", c4, 0 },
        { "Low (C-2).wav", c3, 0 },
        { "Low C-2.wav", c4, none, "the note C-2 is outside MIDI notes 0 to 127" },
        { "Top G9.wav", c4, 127 },
        { "Top G#9.wav", c4, none, "the note G#9 is outside" },
        { "Top G9.wav", c3, none, "the note G9 is outside" },
        { "Str [A3], ff.wav", c4, 57 },
        { "Piano_060.wav", c4, 60 },
        { "Kick 01.wav", c4, 1 },
        { "Pad C4 72.wav", c4, 60 }, // a note name outweighs a number
        { "Pad C4 (C4).wav", c4, 60 },
        { "Pad C4 D4.wav", c4, none, "two different notes in the name (C4 and D4)" },
        { "Piano F.wav", c4, none },
        { "Chord3.wav", c4, none },
        { "A440.wav", c4, none },
        { "Hit v2 rr1.wav", c4, none },
        { "Piano 128.wav", c4, none },
        { "Loop 1 2.wav", c4, none },
        { "Take A-12.wav", c4, 12 }, // the minus belongs to a note only where it makes one
        { "C10.wav", c4, none },
        { "Viola.C4.ff.wav", c4, 60 },
        // Middle C as C5: octaves 0 to 10, none below.
        { "Cello C5.wav", c5, 60 },
        { "Low C0.wav", c5, 0 },
        { "Top G10.wav", c5, 127 },
        { "Top G#10.wav", c5, none, "the note G#10 is outside" },
        { "Low C-1.wav", c5, none, "the note C-1 is outside" },
        { "Top G10.wav", c4, none }, // two digits make an octave only where middle C is C5
        // The sharp and flat signs of music as well as # and b.
        { "Cello C\u266f2.wav", c4, 37 },
        { "Cello D\u266d2.wav", c4, 37 },
        { "Horn B\u266d3 v2.wav", c5, 46 },
    };

    for (auto& c : cases)
    {
        // The last rows hold the musical sharp and flat signs, which are not ASCII, and
        // juce::String's plain const char* constructor expects ASCII. Decoding them as UTF-8 keeps
        // the signs whole for the parser.
        const auto reading = readSampleName (juce::String::fromUTF8 (c.name), c.middleC);
        // A missing note becomes none, so one comparison covers both the rows with a note and
        // those without.
        EXPECT_EQ (reading.note.value_or (none), c.note) << c.name;
        const auto problem = wordsOf (reading.noteProblem, c.middleC);
        // startsWith is true for an empty prefix whatever the text, so the second half is needed:
        // the problem must be empty exactly when none is expected. Without it an unexpected
        // problem on a good name would pass.
        EXPECT_TRUE (problem.startsWith (c.problemStart) && (*c.problemStart == 0) == problem.isEmpty())
            << c.name << ": " << problem;
    }

    // A round trip over all 128 notes in the three conventions: the name that getNoteName writes
    // must be read back as the same note. It reaches the ends of each range, such as note 0, which
    // is C-1 with c4, C-2 with c3 and C0 with c5.
    for (int note = 0; note < 128; ++note)
        for (auto middleC : { c3, c4, c5 })
            EXPECT_EQ (readSampleName ("Harp " + getNoteName (note, middleC) + ".wav", middleC).note.value_or (none),
                       note)
                << getNoteName (note, middleC);
}

// Covers the three ways a name can give a velocity layer: a number after v or vel, a dynamic
// marking, or a loudness word. Case matters differently for each: VEL3 and SOFT are read, while MF
// is not taken as a marking.
TEST (NoteNames, ReadsVelocityLayersFromNumbersAndLowerCaseMarkings)
{
    struct Case
    {
        const char* name;
        VelocityLayer::Kind kind;
        // Orders the layers within one kind, softest lowest. For a number it is the number itself;
        // markings run from 0 for ppp to 7 for fff, and words from 0 for softest to 4 for hardest.
        // Rank 0 also goes with Kind::none, so a rank means nothing without its kind.
        int rank;
        // Set where a name holds two layers that differ. The first one read stays in the result,
        // except that a loudness word or marking is listed as it comes: "v1 v2" keeps 1, "p v1"
        // keeps the marking p. Tokens that mean the same, such as v2 and v02, are no conflict.
        bool problem = false;
    };

    using Kind = VelocityLayer::Kind;
    const Case cases[] = {
        { "Cello C2 v1.wav", Kind::number, 1 },
        { "Cello C2_V12.wav", Kind::number, 12 },
        { "Cello C2 vel127.wav", Kind::number, 127 },
        { "Cello C2 VEL3.wav", Kind::number, 3 },
        { "Cello C2 ppp.wav", Kind::marking, 0 },
        { "Cello C2 mf.wav", Kind::marking, 4 },
        { "Cello C2 fff.wav", Kind::marking, 7 },
        { "Cello C2 MF.wav", Kind::none, 0 },
        { "Cello C2 v1000.wav", Kind::none, 0 },
        { "Cello C2 velvet.wav", Kind::none, 0 },
        { "Cello C2 v2 v02.wav", Kind::number, 2 },
        { "Cello C2 v1 v2.wav", Kind::number, 1, true },
        { "Cello C2 p v1.wav", Kind::marking, 2, true },
        // The loudness words of drum kits, in any case, as tokens of their own.
        { "Kick_Softest.wav", Kind::word, 0 },
        { "Kick SOFT.wav", Kind::word, 1 },
        { "Kick_Medium.wav", Kind::word, 2 },
        { "Kick med.wav", Kind::word, 2 },
        { "Kick Hard.wav", Kind::word, 3 },
        { "Kick_Hardest_01.wav", Kind::word, 4 },
        { "Kick Softer.wav", Kind::none, 0 },
        { "Kick Hardware.wav", Kind::none, 0 },
        { "Kick Soft Hard.wav", Kind::word, 1, true },
        { "Kick Soft p.wav", Kind::word, 1, true },
    };

    for (auto& c : cases)
    {
        const auto reading = readSampleName (c.name, c4);
        EXPECT_EQ (reading.layer.kind, c.kind) << c.name;
        EXPECT_EQ (reading.layer.rank, c.rank) << c.name;
        // Compares just the presence of a problem. The wording for two different layers is checked
        // through mapSamples, in the case with "b C4 v1 v2.wav".
        EXPECT_EQ (reading.layerProblem.has_value(), c.problem) << c.name;
    }
}

// Reads the remaining tokens of a name next to its note: the round-robin take and the stereo side.
// The note is checked in each row as well, so a token such as rr1 must not disturb the number or
// note reading beside it.
TEST (NoteNames, ReadsRoundRobinTakesAndStereoSides)
{
    struct Case
    {
        const char* name;
        int note;
        int take; // none for no take
        StereoSide side;
        // The whole text is compared here, not a prefix, and an empty string stands for no
        // problem.
        const char* problem = "";
    };

    using Side = StereoSide;
    // A take is rr in either case with one to three digits as a token of its own, so brr1 and rr1a
    // do not count. Takes are compared as numbers: rr1 and RR01 agree, while rr1 and rr2 are a
    // conflict in which the first, 1, is kept. The side works the same way: L and l agree, L and R
    // do not, and the first stays.
    const Case cases[] = {
        { "Snare C2 rr1.wav", 36, 1, Side::none },
        { "Snare_C2_RR02.wav", 36, 2, Side::none },
        { "Snare C2 Rr999.wav", 36, 999, Side::none },
        { "Snare C2 rr1000.wav", 36, none, Side::none }, // four digits are not a take
        { "Snare C2 rr.wav", 36, none, Side::none },
        { "Snare C2 rr1a.wav", 36, none, Side::none },
        { "Snare C2 brr1.wav", 36, none, Side::none },
        { "Snare C2 rr1 RR01.wav", 36, 1, Side::none },
        { "Snare C2 rr1 rr2.wav", 36, 1, Side::none, "two different round-robin takes in the name (rr1 and rr2)" },
        { "Piano C4 L.wav", 60, none, Side::left },
        { "Piano_C4_R.wav", 60, none, Side::right },
        { "Piano C4(L).wav", 60, none, Side::left },
        { "Piano C4 r.wav", 60, none, Side::right },
        { "Piano C4 L rr3.wav", 60, 3, Side::left },
        { "Piano C4 Left.wav", 60, none, Side::none }, // a word, not a token
        { "Piano C4 LR.wav", 60, none, Side::none },
        { "Piano C4 L R.wav", 60, none, Side::left, "both sides of a stereo pair in the name (L and R)" },
        { "Piano C4 L l.wav", 60, none, Side::left },
        { "L C4.wav", 60, none, Side::left },
    };

    for (auto& c : cases)
    {
        const auto reading = readSampleName (c.name, c4);
        EXPECT_EQ (reading.note.value_or (none), c.note) << c.name;
        // The take is an optional with a number inside, so it is unwrapped by hand to compare with
        // none.
        EXPECT_EQ (reading.take.has_value() ? reading.take->number : none, c.take) << c.name;
        EXPECT_EQ (reading.side, c.side) << c.name;
        EXPECT_EQ (wordsOf (reading.takeProblem), c.problem) << c.name;
    }
}

// Checks how layOutSamples divides the two ranges. Between neighbouring roots the lower one keeps
// the middle key, rounded down: 36 and 40 meet at 38, so the keys run 0-38 and 39-127, while 36
// and 39 meet at 37. The lowest root reaches down to key 0 and the highest up to 127.
TEST (SampleMap, SharesTheKeysOutBetweenRootsAndTheVelocitiesBetweenLayers)
{
    struct Expected
    {
        const char* name;
        int loNote, hiNote, rootNote, loVel, hiVel;
    };

    struct Case
    {
        std::vector<PlacedSample> samples;
        // With false each sample keeps its root as its single key. The velocities are still shared
        // out between the layers of a note.
        bool spread;
        std::vector<Expected> expected;
    };

    // Velocities 1 to 127 are cut into equal parts, layer i of n ending at 127 * i / n rounded
    // down. Two layers end at 63 and 127, three at 42, 84 and 127. Layers on one root have the
    // same keys, and a root with one layer takes the whole velocity range whatever its neighbours
    // have: a1 and a2 split at 63 while b keeps 1-127.
    const Case cases[] = {
        { { placed ("a", 60) }, true, { { "a", 0, 127, 60, 1, 127 } } },
        { { placed ("a", 40), placed ("b", 36) }, true, { { "b", 0, 38, 36, 1, 127 }, { "a", 39, 127, 40, 1, 127 } } },
        { { placed ("a", 36), placed ("b", 39) }, true, { { "a", 0, 37, 36, 1, 127 }, { "b", 38, 127, 39, 1, 127 } } },
        { { placed ("a", 0), placed ("b", 127) }, true, { { "a", 0, 63, 0, 1, 127 }, { "b", 64, 127, 127, 1, 127 } } },
        { { placed ("a", 0), placed ("b", 1), placed ("c", 2) },
          true,
          { { "a", 0, 0, 0, 1, 127 }, { "b", 1, 1, 1, 1, 127 }, { "c", 2, 127, 2, 1, 127 } } },
        { { placed ("loud", 60, "v2"), placed ("soft", 60, "v1") },
          true,
          { { "soft", 0, 127, 60, 1, 63 }, { "loud", 0, 127, 60, 64, 127 } } },
        { { placed ("f", 60, "f"), placed ("mf", 60, "mf"), placed ("pp", 60, "pp") },
          true,
          { { "pp", 0, 127, 60, 1, 42 }, { "mf", 0, 127, 60, 43, 84 }, { "f", 0, 127, 60, 85, 127 } } },
        { { placed ("a1", 48, "v1"), placed ("a2", 48, "v9"), placed ("b", 60) },
          true,
          { { "a1", 0, 54, 48, 1, 63 }, { "a2", 0, 54, 48, 64, 127 }, { "b", 55, 127, 60, 1, 127 } } },
        { { placed ("a", 36), placed ("b", 48, "v1"), placed ("c", 48, "v2") },
          false,
          { { "a", 36, 36, 36, 1, 127 }, { "b", 48, 48, 48, 1, 63 }, { "c", 48, 48, 48, 64, 127 } } },
    };

    for (auto& c : cases)
    {
        const auto map = layOutSamples (c.samples, c.spread);
        EXPECT_TRUE (map.problems.empty());
        // Stops the test on a wrong count, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ (map.lines.size(), c.expected.size());

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            // Lines are matched by position, so the order is part of what is tested: by root from
            // low to high, then by layer from soft to loud, whatever order the samples came in.
            const auto& entry = map.lines[i].entry;
            const auto& expected = c.expected[i];
            EXPECT_EQ (entry.fileName, expected.name);
            // Packed into vectors so that one failure prints all five values of the line side by
            // side.
            EXPECT_EQ (std::vector<int> ({ entry.loNote, entry.hiNote, entry.rootNote, entry.loVel, entry.hiVel }),
                       std::vector<int> (
                           { expected.loNote, expected.hiNote, expected.rootNote, expected.loVel, expected.hiVel }))
                << expected.name;
        }
    }
}

namespace
{
    // Makes a sample with any mix of layer, take and side, all read from one string of tokens by
    // readSampleName: "v2 rr1 L" gives all three, and an empty string gives none of them. The name
    // is passed apart from the tokens, so a case can show that the name plays no part in the
    // order.
    PlacedSample take (const char* name, int root, const char* tokens)
    {
        const auto reading = readSampleName (juce::String ("x ") + tokens + ".wav", c4);
        return { name, root, reading.layer, reading.take, reading.side };
    }

    // A line as the test reads it: name, root, keys, velocities, turn and pan.
    std::string describeLine (const SampleEntry& entry)
    {
        // A sample that shares its place with no other take prints rr0/0, and one that is no
        // stereo half prints pan0. A left half with the second of two takes reads "2L 60 0-127
        // v1-127 rr2/2 pan-100".
        return entry.fileName.toStdString() + " " + std::to_string (entry.rootNote) + " "
               + std::to_string (entry.loNote) + "-" + std::to_string (entry.hiNote) + " v"
               + std::to_string (entry.loVel) + "-" + std::to_string (entry.hiVel) + " rr"
               + std::to_string (entry.seqPosition) + "/" + std::to_string (entry.seqLength) + " pan"
               + std::to_string (entry.pan);
    }
} // namespace

// Takes cycle within one note and one velocity layer, so the sequence length can differ from note
// to note and from layer to layer. The two halves of a stereo pair count as one sample for keys,
// velocities and turns, and differ in pan alone.
TEST (SampleMap, EachNoteCyclesThroughItsOwnTakesAndStereoHalvesShareTheirKeys)
{
    struct Case
    {
        const char* what;
        std::vector<PlacedSample> samples;
        std::vector<std::string> lines;
    };

    // The position is the rank among the takes, not the number in the name: rr1, rr2 and rr10
    // become 1/3, 2/3 and 3/3. A single take has nothing to alternate with, so t with rr1 gets
    // 0/0, just like h without one. The key split counts roots, not samples: with roots 36, 38, 42
    // and 45 the limits are 37, 40 and 43, however many takes each root has.
    const Case cases[] = {
        { "takes ranked by their numbers, not their names",
          { take ("b", 60, "rr10"), take ("a", 60, "rr2"), take ("c", 60, "rr1") },
          { "c 60 0-127 v1-127 rr1/3 pan0", "a 60 0-127 v1-127 rr2/3 pan0", "b 60 0-127 v1-127 rr3/3 pan0" } },
        { "each note its own cycle, and one without takes none",
          { take ("k1", 36, "rr1"),
            take ("k2", 36, "rr2"),
            take ("k3", 36, "rr3"),
            take ("s1", 38, "rr1"),
            take ("s2", 38, "rr2"),
            take ("h", 42, ""),
            take ("t", 45, "rr1") },
          { "k1 36 0-37 v1-127 rr1/3 pan0",
            "k2 36 0-37 v1-127 rr2/3 pan0",
            "k3 36 0-37 v1-127 rr3/3 pan0",
            "s1 38 38-40 v1-127 rr1/2 pan0",
            "s2 38 38-40 v1-127 rr2/2 pan0",
            "h 42 41-43 v1-127 rr0/0 pan0",
            "t 45 44-127 v1-127 rr0/0 pan0" } },
        { "layers each with their own takes, softest first",
          { take ("f1", 60, "v2 rr1"), take ("f2", 60, "v2 rr2"), take ("p1", 60, "v1 rr1") },
          { "p1 60 0-127 v1-63 rr0/0 pan0", "f1 60 0-127 v64-127 rr1/2 pan0", "f2 60 0-127 v64-127 rr2/2 pan0" } },
        { "the halves of a pair, left before right",
          { take ("C4 R", 60, "R"), take ("C4 L", 60, "L"), take ("D4 R", 62, "R"), take ("D4 L", 62, "L") },
          { "C4 L 60 0-61 v1-127 rr0/0 pan-100",
            "C4 R 60 0-61 v1-127 rr0/0 pan100",
            "D4 L 62 62-127 v1-127 rr0/0 pan-100",
            "D4 R 62 62-127 v1-127 rr0/0 pan100" } },
        { "stereo takes",
          { take ("1L", 60, "rr1 L"), take ("1R", 60, "rr1 R"), take ("2L", 60, "rr2 L"), take ("2R", 60, "rr2 R") },
          { "1L 60 0-127 v1-127 rr1/2 pan-100",
            "1R 60 0-127 v1-127 rr1/2 pan100",
            "2L 60 0-127 v1-127 rr2/2 pan-100",
            "2R 60 0-127 v1-127 rr2/2 pan100" } },
    };

    for (auto& c : cases)
    {
        const auto map = layOutSamples (c.samples, true);
        EXPECT_TRUE (map.problems.empty()) << c.what << ": " << (map.problems.empty() ? "" : wordsOf (map.problems[0]));
        std::vector<std::string> lines;

        for (auto& line : map.lines)
            lines.push_back (describeLine (line.entry));

        // Compares the two lists whole, so an extra line, a lost one or a changed order fails as
        // well.
        EXPECT_EQ (lines, c.lines) << c.what;
    }
}

// Each case holds one conflict on note 60 and expects one diagnostic, hung on the later file and
// naming the earlier one where two files clash. A lone stereo half has no such partner and is
// reported itself.
TEST (SampleMap, RefusesConflictsNamingBothFiles)
{
    struct Case
    {
        std::vector<PlacedSample> samples;
        const char* file;
        const char* reason;
        // The default is for two samples that claim exactly the same place. The naming clashes are
        // cases where one file gives a layer, take or side and the other does not, or where their
        // layers are of different kinds and cannot be ranked together.
        Diagnostic::Kind kind = Diagnostic::Kind::samePlace;
    };

    // Layers and takes are compared by value, so v1 and v01, or rr1 and rr01, are the same place.
    // The words name just as much of the place as the files share: the note, then the velocity
    // layer, then the take.
    const Case cases[] = {
        { { placed ("a.wav", 60), placed ("b.wav", 60) },
          "b.wav",
          "same note C4 (60) as a.wav, and neither name gives a velocity layer" },
        { { placed ("a.wav", 60, "v1"), placed ("b.wav", 60, "v01") },
          "b.wav",
          "same note C4 (60) and velocity layer as a.wav (v1 and v01)" },
        { { placed ("a.wav", 60, "v1"), placed ("b.wav", 60) },
          "b.wav",
          "no velocity layer in the name, but a.wav on the same note C4 (60) has one (v1)",
          Diagnostic::Kind::layerNamingClash },
        { { placed ("a.wav", 60), placed ("b.wav", 60, "v1") },
          "b.wav",
          "velocity layer v1 in the name, but a.wav on the same note C4 (60) has none",
          Diagnostic::Kind::layerNamingClash },
        { { placed ("a.wav", 60, "v1"), placed ("b.wav", 60, "mf") },
          "b.wav",
          "velocity layer mf is a dynamic marking, but a.wav on the same note C4 (60) names its layer with a number (v1), so the two cannot be ordered",
          Diagnostic::Kind::layerNamingClash },
        { { take ("a.wav", 60, "rr1"), take ("b.wav", 60, "rr01") },
          "b.wav",
          "same note C4 (60) and round-robin take 1 as a.wav" },
        { { take ("a.wav", 60, "v2 rr1"), take ("b.wav", 60, "v2 rr1") },
          "b.wav",
          "same note C4 (60), velocity layer v2 and round-robin take 1 as a.wav" },
        { { take ("a.wav", 60, "rr1"), take ("b.wav", 60, "") },
          "b.wav",
          "no round-robin take in the name, but a.wav on the same note C4 (60) has one (rr1)",
          Diagnostic::Kind::takeNamingClash },
        { { take ("a.wav", 60, "v1"), take ("b.wav", 60, "v1 rr2") },
          "b.wav",
          "round-robin take rr2 in the name, but a.wav on the same note C4 (60) and velocity layer v1 has none",
          Diagnostic::Kind::takeNamingClash },
        { { take ("a.wav", 60, "L"), take ("b.wav", 60, "L"), take ("c.wav", 60, "R") },
          "b.wav",
          "same note C4 (60) and left side as a.wav" },
        { { take ("a.wav", 60, "rr1 L"), take ("b.wav", 60, "rr1"), take ("c.wav", 60, "rr1 R") },
          "b.wav",
          "no side of a stereo pair (L or R) in the name, but a.wav on the same note C4 (60) and round-robin take 1 has one",
          Diagnostic::Kind::sideNamingClash },
        { { take ("a.wav", 60, ""), take ("b.wav", 60, "R") },
          "b.wav",
          "side right of a stereo pair in the name, but a.wav on the same note C4 (60) has none",
          Diagnostic::Kind::sideNamingClash },
        { { take ("a.wav", 60, "L") },
          "a.wav",
          "the left half of a stereo pair, but no right half on the same note C4 (60)",
          Diagnostic::Kind::missingStereoHalf },
        { { take ("a.wav", 60, "L rr1"), take ("b.wav", 60, "R rr1"), take ("c.wav", 60, "R rr2") },
          "c.wav",
          "the right half of a stereo pair, but no left half on the same note C4 (60) and round-robin take 2",
          Diagnostic::Kind::missingStereoHalf },
    };

    for (auto& c : cases)
    {
        const auto map = layOutSamples (c.samples, true);
        // Guards problems[0] below and also checks that a conflict is reported once. With two left
        // halves and one right, the spare left half must not bring up a second complaint about the
        // pair.
        ASSERT_EQ (map.problems.size(), 1u) << c.reason;
        EXPECT_EQ (map.problems[0].fileName, c.file);
        EXPECT_EQ (wordsOf (map.problems[0]), c.reason);
        EXPECT_EQ (map.problems[0].kind, c.kind) << c.reason;
    }
}

namespace
{
    /** What the mapping is handed for these files, each read by the stand-in given. */
    template <typename Reader>
    std::vector<SampleReading> readAll (const juce::StringArray& paths, Reader read)
    {
        // The reader is handed in, so the tests need no audio on disk: a free function or a lambda
        // that looks at the file's name alone will do. The readings can then be mapped several
        // times with different options.
        return readSamples (paths, FileNoteReader (read));
    }

    // Stands in for the audio reader: a.wav carries note 50, b.wav carries none, and anything
    // else cannot be read.
    FileNote fakeFileNote (const juce::File& file)
    {
        // A file that cannot be opened fails in the automatic mode even if its name holds a good
        // note: "junk C4.wav" is expected to be refused, not mapped to 60.
        FileNote note;
        note.opened = ! file.getFileName().startsWith ("junk C4.");
        // Set on every file, also on one that gets a note below. Since "/f/a C3.wav" in the files
        // mode is expected to give root 50 and no problem, a note that is there has to win over
        // noFileNote.
        note.problem = Diagnostic {};
        note.problem->kind = note.opened ? Diagnostic::Kind::noFileNote : Diagnostic::Kind::notAudio;

        if (file.getFileName().startsWith ("a"))
            note.note = 50;

        return note;
    }
} // namespace

// The same files give different roots by mode. "a C3.wav" has 48 in its name and 50 in its file:
// names takes 48, files takes 50, and automatic takes the file's 50 first. "b D4.wav" has no note
// in its file, so automatic falls back to the name's 62, while files reports a problem.
TEST (SampleMap, EachModeTakesTheRootFromWhereItSays)
{
    struct Case
    {
        MapMode mode;
        juce::StringArray files;
        std::vector<int> roots;
        juce::StringArray problems;
    };

    const Case cases[] = {
        { MapMode::names, { "/f/a C3.wav", "/f/b D3.wav" }, { 48, 50 }, {} },
        { MapMode::names, { "/f/a.wav", "/f/b D3.wav" }, {}, { "a.wav: no note in the name" } },
        { MapMode::files,
          { "/f/a C3.wav", "/f/b D3.wav" },
          {},
          { "b D3.wav: no note in the file (no smpl or inst chunk)" } },
        { MapMode::files, { "/f/a C3.wav" }, { 50 }, {} },
        { MapMode::automatic, { "/f/a C3.wav", "/f/b D4.wav" }, { 50, 62 }, {} },
        { MapMode::automatic, { "/f/b.wav" }, {}, { "b.wav: no note in the file or in its name" } },
        { MapMode::automatic, { "/f/junk C4.wav" }, {}, { "junk C4.wav: not a WAV or AIFF file that can be read" } },
        { MapMode::automatic, { "/f/junk C4.flac" }, {}, { "junk C4.flac: not a FLAC file that can be read" } },
        { MapMode::names,
          { "/f/b C4 v1 v2.wav", "/f/b D4 E4.wav" },
          {},
          { "b C4 v1 v2.wav: two different velocity layers in the name (v1 and v2)",
            "b D4 E4.wav: two different notes in the name (D4 and E4)" } },
    };

    for (auto& c : cases)
    {
        juce::StringArray paths;

        // The table writes its paths with forward slashes; juce::File expects the separator of the
        // platform it runs on.
        for (auto& file : c.files)
            paths.add (file.replace ("/", juce::File::getSeparatorString()));

        const auto map = mapSamples (readAll (paths, fakeFileNote), { c.mode, c4, true });
        EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::problem), c.problems) << c.files[0];

        // The roots are compared only where no problem is expected, so the empty roots in the
        // failing rows are not themselves checked.
        if (c.problems.isEmpty())
        {
            std::vector<int> roots;

            for (auto& line : map.lines)
                roots.push_back (line.entry.rootNote);

            EXPECT_EQ (roots, c.roots) << c.files[0];
        }
    }
}

// A sounding pitch overrules a name only when it is clear and really elsewhere. E2 heard 30 cents
// sharp still fits its root, F2 (41) heard as 40 does not, and a file without a clear pitch is
// left alone. Roots come from the names throughout, so each refusal says "from its name".
TEST (SampleMap, TheAudioRefutesOnlyARootItClearlyDoesNotSound)
{
    // What each file sounds, as the detection would hear it.
    static const std::map<juce::String, SamplePitch> heard = {
        { "Cello E2.wav", { 40, 30.0 } }, // recorded a little sharp
        { "Cello F2.wav", { 40, 0.0 } },
        { "Bassoon E2.wav", { 52, 2.0, true } }, // heard an octave high, the octave below borne out too
        { "Flute E2.wav", { 52, 2.0 } },
        { "Bassoon E4.wav", { 52, 2.0, true } }, // named an octave high: nothing bears that out
        { "Knock C4.wav", {} },
    };

    // Needs no capture because heard is static. The names in the table do not begin with "a" or
    // "junk C4.", so fakeFileNote gives each of them an opened file without a note.
    const auto readAndListen = [] (const juce::File& file)
    {
        auto note = fakeFileNote (file);
        const auto found = heard.find (file.getFileName());
        // Says that the audio was analysed, which is separate from having found a pitch. Without
        // it, a file with no clear pitch would look the same as one nobody has listened to.
        note.listened = true;

        // The Knock entry holds a default SamplePitch, which would count as a pitch if copied.
        // Skipping it leaves the optional empty, the state of audio without a clear pitch.
        if (found != heard.end() && ! file.getFileName().startsWith ("Knock"))
            note.pitch = found->second;

        return note;
    };

    // An empty text means the sample is kept. The third value of a pitch accepts the octave below
    // the heard note and no other: heard at 52 with it set, a name saying E2 (40) stands, but E4
    // (64) is refused because it lies an octave above.
    const std::pair<juce::String, juce::String> cases[] = {
        { "Cello E2.wav", "" },
        { "Cello F2.wav", "its root is F2 (41), from its name, but it sounds E2 (40)" },
        { "Bassoon E2.wav", "" },
        { "Flute E2.wav", "its root is E2 (40), from its name, but it sounds E3 (52)" },
        { "Bassoon E4.wav", "its root is E4 (64), from its name, but it sounds E3 (52)" },
        { "Knock C4.wav", "" },
    };

    for (auto& [file, expected] : cases)
    {
        const auto map =
            mapSamples (readAll ({ juce::File::getSeparatorString() + "f" + juce::File::getSeparatorString() + file },
                                 readAndListen),
                        { MapMode::names, c4, true });
        const auto problems = ofSeverity (map.diagnostics, Diagnostic::Severity::problem);
        // Looks at the first problem alone, the one about the file itself; a refusal by the pitch
        // check also brings a summary line, which other tests check in full.
        EXPECT_EQ (problems.empty() ? juce::String() : wordsOf (problems.front()), expected) << file;
        // A refused sample gets no line at all, so the count is 1 or 0 and never a line with a
        // doubtful root.
        EXPECT_EQ (map.lines.size(), expected.isEmpty() ? 1u : 0u) << file;
    }
}

// Two limits on what reaches the layout. Files whose names start with "._" are set aside before
// anything is read from them, and a note can hold no more layers than there are velocities to give
// them.
TEST (SampleMap, LeavesOutMacCompanionFilesAndRefusesMoreLayersThanVelocities)
{
    // A companion file names the same note as its sample, which would be a conflict.
    const auto folder = juce::File::getCurrentWorkingDirectory();
    juce::StringArray paths;

    // "._Harp C4.wav" would clash with its sample on C4, and "._notes.wav" would be reported for
    // having no note. Both must end up as skipped and not as problems. The files need not exist,
    // as the reader below opens nothing.
    for (auto* name : { "._Harp C4.wav", "Harp C4.wav", "._notes.wav" })
        paths.add (folder.getChildFile (name).getFullPathName());

    juce::StringArray read;
    // Notes each file it is asked for. The list is captured by reference, so copies of the lambda
    // made on the way through readAll still write to the same list.
    const auto readable = [&read] (const juce::File& file)
    {
        read.add (file.getFileName());
        FileNote note;
        note.opened = true;
        return note;
    };

    const auto map = mapSamples (readAll (paths, readable), { MapMode::names, c4, true });
    EXPECT_EQ (read, juce::StringArray ({ "Harp C4.wav" })) << "a companion file has no audio to read";
    EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::problem), juce::StringArray());
    ASSERT_EQ (map.lines.size(), 1u);
    EXPECT_EQ (map.lines[0].entry.fileName, "Harp C4.wav");
    // Skipped files keep a diagnostic of their own severity, in the order of the paths, so that
    // they do not vanish without a word.
    EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::skipped),
               juce::StringArray ({ "._Harp C4.wav: skipped, a macOS companion file",
                                    "._notes.wav: skipped, a macOS companion file" }));

    // The two sides of the limit: velocities run from 1 to 127, so 127 layers get one each and a
    // 128th would have none.
    for (const int numLayers : { 127, 128 })
    {
        std::vector<PlacedSample> layers;

        // Counts from 1, giving v1 to v127 or v128. Three digits are still read as a layer number,
        // so the 128th layer is refused for the count and not for its name.
        for (int i = 1; i <= numLayers; ++i)
            layers.push_back (
                placed (("Hit v" + std::to_string (i) + ".wav").c_str(), 60, ("v" + std::to_string (i)).c_str()));

        const auto laidOut = layOutSamples (layers, true);

        if (numLayers == 127)
        {
            ASSERT_TRUE (laidOut.problems.empty());
            ASSERT_EQ (laidOut.lines.size(), 127u);
            EXPECT_EQ (laidOut.lines[0].entry.loVel, 1);
            EXPECT_EQ (laidOut.lines[126].entry.hiVel, 127);

            // With 127 * i / 127 = i, layer i covers velocity i alone, so the low and high ends
            // have to be equal in each line.
            for (auto& line : laidOut.lines)
                EXPECT_EQ (line.entry.loVel, line.entry.hiVel) << line.entry.fileName;
        }
        else
        {
            ASSERT_EQ (laidOut.problems.size(), 1u);
            // The whole note is reported once, on the file of its softest layer, which here is
            // also the first one given.
            EXPECT_EQ (laidOut.problems[0].fileName, "Hit v1.wav");
            EXPECT_EQ (wordsOf (laidOut.problems[0]),
                       "128 velocity layers on the note C4 (60), more than the 127 velocities can share");
            // None of the 128 samples is laid out; the note is dropped whole and not cut down to
            // its first 127 layers.
            EXPECT_TRUE (laidOut.lines.empty());
        }
    }
}

namespace
{
    // Stands in for the audio reader with what each file's chunks say, by its name.
    FileNote fakeChunks (const juce::File& file)
    {
        // The start of the name selects what the chunks say, and the rest is free, so one set of
        // chunks can be paired with different note names, as in "tuned C4.wav" and "tuned D4.wav".
        const auto name = file.getFileName();
        FileNote note;
        note.opened = true;

        if (name.startsWith ("tuned"))
        {
            // The cents are the correction to apply, so -20 means audio that is 20 cents sharp:
            // these chunks describe a pitch of 60.20. The loop lies from frame 100 to 199.
            note.note = 60;
            note.tuningCents = -20;
            note.loop = SampleLoop { 100, 199 };
        }
        else if (name.startsWith ("flat"))
        {
            // An E recorded 11 cents flat, its chunk's fraction above D# read as E and +11 cents.
            note.note = 64;
            // Plus 11 cents corrects audio that is 11 cents flat, a pitch of 63.89. It is nearer
            // to E (64) than to D# (63), which is what separates the two "flat" cases in the test
            // below.
            note.tuningCents = 11;
        }
        else if (name.startsWith ("backward"))
        {
            note.note = 62;
            // A loop that is left out does not stop the sample from being mapped: the diagnostic
            // sits in its own member, apart from problem and loopProblem, and is lowered to a
            // notice. Number 2 comes out in the words as a backward loop.
            note.loopLeftOut = Diagnostic {};
            note.loopLeftOut->kind = Diagnostic::Kind::wavLoopLeftOut;
            note.loopLeftOut->severity = Diagnostic::Severity::notice;
            note.loopLeftOut->number = 2;
        }
        else if (name.startsWith ("badloop"))
        {
            note.note = 64;
            // Kept apart from the note's own problem, so that the mapping can pass over it when
            // loops are not wanted. The two numbers are the frame where the loop ends and the
            // length of the audio in frames.
            note.loopProblem = Diagnostic {};
            note.loopProblem->kind = Diagnostic::Kind::loopPastAudio;
            note.loopProblem->number = 9;
            note.loopProblem->otherNumber = 3;
        }
        else if (name.startsWith ("split"))
        {
            // No note is set, since the two chunks give 60 and 62 and neither is preferred. The
            // problem carries both, to be named in the words.
            note.problem = Diagnostic {};
            note.problem->kind = Diagnostic::Kind::disagreeingRoots;
            note.problem->number = 60;
            note.problem->otherNumber = 62;
        }

        return note;
    }
} // namespace

// The mode chooses where the root comes from, but the loop and tuning are read from the file's
// chunks in the names mode too. The same holds for faults in the chunks: "split C4.wav" fails in
// the names mode although its name gives a clear root.
TEST (SampleMap, LoopsAndTuningComeFromTheFileInEveryMode)
{
    struct Case
    {
        MapMode mode;
        // With false the loop is ignored together with what was wrong with it: "badloop.wav" is
        // then mapped without a problem and "backward D4.wav" without a notice. The tuning is not
        // affected.
        bool loops;
        const char* file;
        int tuningCents;
        bool looped;
        const char* problem = "";
        const char* notice = "";
    };

    // The half-semitone rule in numbers: the "tuned" chunks say 60.20, which is 0.20 from C4 (60)
    // and gives -20, but 1.20 from B3 (59) and 1.80 from D4 (62), which give 0. The "flat" chunks
    // say 63.89, so E4 (64) gets +11 and D#4 (63), at 0.89, gets 0. The loop is kept in the
    // "tuned" rows whichever way the tuning goes.
    const Case cases[] = {
        { MapMode::files, true, "tuned.wav", -20, true },
        { MapMode::automatic, true, "tuned.wav", -20, true },
        { MapMode::names, true, "tuned C4.wav", -20, true },
        // In the names mode, a chunk's tuning is measured from the name's note wherever the pitch
        // the chunk says lies within half a semitone of it.
        { MapMode::names, true, "tuned D4.wav", 0, true },
        { MapMode::names, true, "flat E4.wav", 11, false },
        { MapMode::names, true, "flat D#4.wav", 0, false },
        { MapMode::names, true, "tuned B3.wav", 0, true },
        { MapMode::files, false, "tuned.wav", -20, false },
        { MapMode::names,
          true,
          "backward D4.wav",
          0,
          false,
          "",
          "its loop is a backward loop, left out: only forward loops are kept" },
        { MapMode::names, false, "backward D4.wav", 0, false },
        { MapMode::files,
          true,
          "badloop.wav",
          0,
          false,
          "its loop ends at frame 9, past the end of its audio (3 frames)" },
        { MapMode::files, false, "badloop.wav", 0, false },
        { MapMode::files,
          true,
          "split.wav",
          0,
          false,
          "its smpl chunk gives the root C4 (60) and its inst chunk D4 (62)" },
        { MapMode::names,
          true,
          "split C4.wav",
          0,
          false,
          "its smpl chunk gives the root C4 (60) and its inst chunk D4 (62)" },
    };

    for (auto& c : cases)
    {
        const auto what =
            std::string (c.file) + (c.loops ? "" : ", without loops") + ", mode " + std::to_string ((int) c.mode);
        MapOptions options { c.mode, c4, true };
        options.loops = c.loops;
        const auto map = mapSamples (
            readAll ({ juce::File::getCurrentWorkingDirectory().getChildFile (c.file).getFullPathName() }, fakeChunks),
            options);

        const auto problems = ofSeverity (map.diagnostics, Diagnostic::Severity::problem);
        const auto notices = ofSeverity (map.diagnostics, Diagnostic::Severity::notice);
        EXPECT_EQ (problems.empty() ? "" : wordsOf (problems[0]), juce::String (c.problem)) << what;
        EXPECT_EQ (notices.empty() ? "" : wordsOf (notices[0]), juce::String (c.notice)) << what;

        // A sample with a problem gets no line, so there is no tuning or loop to compare.
        if (*c.problem != 0)
            continue;

        ASSERT_EQ (map.lines.size(), 1u) << what;
        EXPECT_EQ (map.lines[0].entry.tuningCents, c.tuningCents) << what;
        EXPECT_EQ (map.lines[0].entry.loop.has_value(), c.looped) << what;
    }
}

// Follows the source recorded for root, tuning and loop separately, because one line can mix them:
// a choice can take the root from the audio while the loop still comes from the file.
TEST (SampleMap, EachLineSaysWhereItsValuesCameFromAndAChoiceSettlesItsSample)
{
    // A flute whose chunk gives C4 with a tuning and a loop, but which sounds C5; and one that
    // only its name gives a note.
    const auto readAndListen = [] (const juce::File& file)
    {
        FileNote note;
        note.opened = note.listened = true;

        if (file.getFileName().startsWith ("Flute C4"))
        {
            // The chunk and the audio are a full octave apart, 60 against 72, and no octave flag
            // is set in the pitch, so the root is refused unless a choice or the pitch mode
            // settles it.
            note.note = 60;
            note.tuningCents = -20;
            note.loop = SampleLoop { 10, 99 };
            note.pitch = SamplePitch { 72, 3.0 };
        }
        else
        {
            // With no note from the chunk, the automatic mode falls back to the name's D4 (62).
            // The audio agrees with it and lies 4 cents flat, which gives a tuning of +4.
            note.problem = Diagnostic {};
            note.problem->kind = Diagnostic::Kind::noFileNote;
            note.pitch = SamplePitch { 62, -4.0 };
        }

        return note;
    };

    const auto sep = juce::File::getSeparatorString();
    // Read once and mapped in each case below: options such as the mode and the root choices work
    // on finished readings, so changing them needs no second listening.
    const auto readings =
        readAll ({ sep + "f" + sep + "Flute C4.wav", sep + "f" + sep + "Flute D4.wav" }, readAndListen);

    const auto describe = [] (const MapLine& line)
    {
        // Indexed by the number of the value's source, so the order here has to follow that of the
        // enumeration. The "-" at 0 is printed for a value that has no source, such as the loop of
        // "Flute D4.wav".
        static const char* const sources[] = { "-", "order", "name", "file", "audio" };
        return line.entry.fileName + " " + juce::String (line.entry.rootNote) + " " + sources[(int) line.root] + ", "
               + juce::String (line.entry.tuningCents) + " " + sources[(int) line.tuning] + ", loop "
               + sources[(int) line.loop] + ", heard "
               + (line.heard.has_value() ? juce::String (line.heard->note) : juce::String ("nothing"));
    };

    struct Case
    {
        const char* what;
        MapMode mode;
        // Keyed by the bare file name without its folder. A file that is not in the map is treated
        // as the mode says.
        std::map<juce::String, RootChoice> choices;
        juce::StringArray lines, problems;
    };

    // Keeping the given root keeps the chunk's -20 cents with it. Taking the heard one moves the
    // root to 72, and the tuning then comes from the audio as well, -3 for a note 3 cents sharp,
    // because the chunk's cents belong to C4. The lines are ordered by root, so the C4 file moves
    // behind D4 (62) once its root is 72.
    const Case cases[] = {
        { "the audio refutes the chunk's root",
          MapMode::automatic,
          {},
          { "Flute D4.wav 62 name, 4 audio, loop -, heard 62" },
          { "Flute C4.wav: its root is C4 (60), from its chunk, but it sounds C5 (72)",
            "the pitch check refuses 1 root: --no-pitch-check keeps the notes the names and files give" } },
        { "the chunk's root kept, unchecked",
          MapMode::automatic,
          { { "Flute C4.wav", RootChoice::given } },
          { "Flute C4.wav 60 file, -20 file, loop file, heard 72", "Flute D4.wav 62 name, 4 audio, loop -, heard 62" },
          {} },
        { "the note the audio sounds taken",
          MapMode::automatic,
          { { "Flute C4.wav", RootChoice::heard } },
          { "Flute D4.wav 62 name, 4 audio, loop -, heard 62", "Flute C4.wav 72 audio, -3 audio, loop file, heard 72" },
          {} },
        { "the pitch mode",
          MapMode::pitch,
          {},
          { "Flute D4.wav 62 audio, 4 audio, loop -, heard 62",
            "Flute C4.wav 72 audio, -3 audio, loop file, heard 72" },
          {} },
    };

    for (auto& c : cases)
    {
        MapOptions options { c.mode, c4, true };
        options.rootChoices = c.choices;
        const auto map = mapSamples (readings, options);
        juce::StringArray lines;

        for (auto& line : map.lines)
            lines.add (describe (line));

        EXPECT_EQ (lines, c.lines) << c.what;
        EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::problem), c.problems) << c.what;
    }
}

// Pins down the order of tuning sources: the chunk where its pitch lies close enough to the root,
// else the audio where it has a clear pitch, else nothing. The audio's tuning is the heard
// deviation with its sign turned, so 23 cents flat gives +23.
TEST (SampleMap, EveryKeyIsTunedByItsFileOrElseByItsAudio)
{
    // What each file's chunks say and what its audio sounds, by its name.
    struct Heard
    {
        // Empty for a file whose chunks give no root; chunkCents then has no note to refer to and
        // stays 0.
        std::optional<int> chunkNote;
        int chunkCents = 0;
        std::optional<SamplePitch> pitch;
    };

    // Stereo halves get one common pitch so that they stay in tune with each other: the pads at
    // -10 and -2 average -6, giving +6 each. For the hums the average is taken over the whole
    // pitch, 60.48 and 60.54 making 60.51, which is nearest to note 61 and 49 cents below it.
    // Averaging after rounding would leave them on two different notes.
    static const std::map<juce::String, Heard> files = {
        { "Choir C4.wav", { {}, 0, SamplePitch { 60, -23.0 } } },
        { "Flute E4.wav", { 64, 11, SamplePitch { 64, -30.0 } } }, // its chunk's tuning stands
        { "Flute F4.wav", { 64, 11, SamplePitch { 65, 8.0 } } }, // a chunk a note off tunes nothing
        { "Noise D4.wav", { {}, 0, {} } },
        { "Pad C4 L.wav", { {}, 0, SamplePitch { 60, -10.0 } } },
        { "Pad C4 R.wav", { {}, 0, SamplePitch { 60, -2.0 } } },
        { "Hum L.wav", { {}, 0, SamplePitch { 60, 48.0 } } }, // halves either side of a half semitone
        { "Hum R.wav", { {}, 0, SamplePitch { 61, -46.0 } } },
        { "Bass L.wav", { {}, 0, SamplePitch { 45, 6.0 } } }, // one half without a clear pitch
        { "Bass R.wav", { {}, 0, {} } },
        { "Organ.wav", { 84, 0, SamplePitch { 72, 2.0, false, true } } }, // a 16-foot stop on its key
        { "Organ C6.wav", { {}, 0, SamplePitch { 72, 2.0, false, true } } },
        { "Flute.wav", { 84, 0, SamplePitch { 72, 2.0 } } },
        { "Unheard.wav", { {}, 0, {} } }, // not listened to yet, as while a window listens
    };

    const auto readAndListen = [] (const juce::File& file)
    {
        // at() throws for a name that is not in the table, so a misspelled file in a case fails
        // instead of passing as a silent one.
        const auto& heard = files.at (file.getFileName());
        FileNote note;
        note.opened = true;
        // "Noise D4.wav" and "Unheard.wav" both lack a pitch, and this flag is the one thing that
        // tells heard without result from not heard yet.
        note.listened = file.getFileName() != "Unheard.wav";
        note.note = heard.chunkNote;
        note.tuningCents = heard.chunkCents;
        note.pitch = heard.pitch;

        if (! note.note.has_value())
        {
            note.problem = Diagnostic {};
            note.problem->kind = Diagnostic::Kind::noFileNote;
        }

        return note;
    };

    struct Case
    {
        juce::StringArray files;
        MapMode mode;
        // With false the audio leaves the tuning alone, and "Choir C4.wav" stays at +0 with no
        // source.
        bool tuneByAudio;
        juce::StringArray lines, diagnostics;
    };

    // Turns a source into the word used in the expected lines. As in the test before, the order
    // has to follow that of ValueSource.
    const auto sources = [] (ValueSource source)
    {
        static const char* const names[] = { "-", "order", "name", "file", "audio" };
        return names[(int) source];
    };

    // The notice expected for a file whose tuning comes from its audio. It appears in the modes
    // where the root comes from a name or chunk; the rows in the pitch mode expect the same tuning
    // without it.
    const auto tuned = [] (const char* file, const char* cents)
    {
        return juce::String (file) + ": tuned " + cents
               + " cents, as its audio sounds (--no-pitch-tuning leaves it as it is)";
    };

    // The unheard file in the pitch mode gives neither a line nor a diagnostic, and it does not
    // keep the two hums from being mapped. The organ and flute rows share a root of 84 and audio
    // at 72: the organ passes because its audio also bears out the octave above and its root comes
    // from a chunk. The same audio under a name's C6 is refused. The kept organ is not tuned by
    // its audio either, hence +0.
    const Case cases[] = {
        { { "Choir C4.wav" },
          MapMode::names,
          true,
          { "Choir C4.wav 60 +23 audio" },
          { tuned ("Choir C4.wav", "+23") } },
        { { "Choir C4.wav" }, MapMode::names, false, { "Choir C4.wav 60 +0 -" }, {} },
        { { "Choir C4.wav" },
          MapMode::automatic,
          true,
          { "Choir C4.wav 60 +23 audio" },
          { tuned ("Choir C4.wav", "+23") } },
        { { "Flute E4.wav" }, MapMode::names, true, { "Flute E4.wav 64 +11 file" }, {} },
        { { "Flute F4.wav" }, MapMode::names, true, { "Flute F4.wav 65 -8 audio" }, { tuned ("Flute F4.wav", "-8") } },
        { { "Choir C4.wav", "Noise D4.wav" },
          MapMode::names,
          true,
          { "Choir C4.wav 60 +23 audio", "Noise D4.wav 62 +0 -" },
          { tuned ("Choir C4.wav", "+23") } },
        { { "Pad C4 L.wav", "Pad C4 R.wav" },
          MapMode::names,
          true,
          { "Pad C4 L.wav 60 +6 audio", "Pad C4 R.wav 60 +6 audio" },
          { tuned ("Pad C4 L.wav", "+6"), tuned ("Pad C4 R.wav", "+6") } },
        { { "Pad C4 L.wav", "Pad C4 R.wav" },
          MapMode::pitch,
          true,
          { "Pad C4 L.wav 60 +6 audio", "Pad C4 R.wav 60 +6 audio" },
          {} },
        { { "Hum L.wav", "Hum R.wav" },
          MapMode::pitch,
          true,
          { "Hum L.wav 61 +49 audio", "Hum R.wav 61 +49 audio" },
          {} },
        { { "Hum L.wav", "Hum R.wav", "Unheard.wav" },
          MapMode::pitch,
          true,
          { "Hum L.wav 61 +49 audio", "Hum R.wav 61 +49 audio" },
          {} },
        { { "Bass L.wav", "Bass R.wav" },
          MapMode::pitch,
          true,
          { "Bass L.wav 45 -6 audio", "Bass R.wav 45 -6 audio" },
          {} },
        { { "Organ.wav" },
          MapMode::files,
          true,
          { "Organ.wav 84 +0 -" },
          { "Organ.wav: its root C6 (84), from its chunk, sounds C5 (72): kept, as its audio bears out the octave "
            "above too (an organ's 16-foot stop)" } },
        { { "Organ C6.wav" },
          MapMode::names,
          true,
          {},
          { "Organ C6.wav: its root is C6 (84), from its name, but it sounds C5 (72)",
            "the pitch check refuses 1 root: --no-pitch-check keeps the notes the names and files give" } },
        { { "Flute.wav" },
          MapMode::files,
          true,
          {},
          { "Flute.wav: its root is C6 (84), from its chunk, but it sounds C5 (72)",
            "the pitch check refuses 1 root: --no-pitch-check keeps the notes the names and files give" } },
    };

    const auto sep = juce::File::getSeparatorString();

    for (auto& c : cases)
    {
        juce::StringArray paths;

        for (auto& file : c.files)
            paths.add (sep + "f" + sep + file);

        MapOptions options { c.mode, c4, true };
        options.tuneByAudio = c.tuneByAudio;
        const auto map = mapSamples (readAll (paths, readAndListen), options);
        juce::StringArray lines, diagnostics;

        // The plus sign is added for zero as well, so an untuned line reads +0; a negative number
        // brings its own sign.
        for (auto& line : map.lines)
            lines.add (line.entry.fileName + " " + juce::String (line.entry.rootNote) + " "
                       + (line.entry.tuningCents >= 0 ? "+" : "") + juce::String (line.entry.tuningCents) + " "
                       + sources (line.tuning));

        // Diagnostics of every severity are compared here, notices included, in the order they are
        // reported. One that concerns the whole folder, such as the count of refused roots, has no
        // file name and gets no prefix.
        for (auto& d : map.diagnostics)
            diagnostics.add ((d.fileName.isEmpty() ? juce::String() : d.fileName + ": ") + wordsOf (d, c4));

        const auto what = c.files.joinIntoString (", ") + " in mode " + juce::String ((int) c.mode);
        EXPECT_EQ (lines, c.lines) << what;
        EXPECT_EQ (diagnostics, c.diagnostics) << what;
    }
}

// When the refuted roots are all off by the same whole number of octaves, the names are likely
// counted from another middle C. The diagnostic then carries the convention that fits, and mapping
// the same readings again with it has to succeed.
TEST (SampleMap, AnOctaveShiftNamesTheMiddleCThatFitsTheNames)
{
    // Two cellos named with middle C as C5 sound an octave below their names read as C4.
    const auto readAndListen = [] (const juce::File& file)
    {
        FileNote note;
        note.opened = note.listened = true;
        // Sounds 48 and 50. Read with c4 the names say 60 and 62, 12 too high; with c3 they say 72
        // and 74, 24 too high; with c5 they say exactly 48 and 50.
        note.pitch = SamplePitch { file.getFileName().contains ("C4") ? 48 : 50, 0.0 };
        return note;
    };

    const auto sep = juce::File::getSeparatorString();
    const auto readings =
        readAll ({ sep + "f" + sep + "Cello C4.wav", sep + "f" + sep + "Cello D4.wav" }, readAndListen);

    // Read with middle C as C3 they are two octaves off; either way C5 fits.
    for (auto [middleC, octaves] : { std::pair { c4, "1 octave" }, std::pair { c3, "2 octaves" } })
    {
        const auto map = mapSamples (readings, { MapMode::names, middleC, true });
        // Checked before the subtraction below: size() is unsigned, so with fewer than two entries
        // size() - 2 would wrap round to a huge index.
        ASSERT_GE (map.diagnostics.size(), 2u);
        // The shift comes just before the count of refusals, which closes the list, after the
        // lines about single files.
        const auto& shift = map.diagnostics[map.diagnostics.size() - 2];
        EXPECT_EQ (map.diagnostics.back().kind, Diagnostic::Kind::pitchCheckRefusals);
        ASSERT_EQ (shift.kind, Diagnostic::Kind::octaveShift);
        EXPECT_TRUE (shift.fileName.isEmpty());
        EXPECT_EQ (wordsOf (shift, middleC),
                   "all 2 samples whose roots their audio refutes sound " + juce::String (octaves)
                       + " lower than their roots: the names here count middle C as C5: --middle-c=C5");
        // Asserted and not just expected, because the optional is dereferenced below.
        ASSERT_TRUE (shift.fittingMiddleC.has_value());

        // Read as the shift says, the names agree with the audio.
        const auto settled = mapSamples (readings, { MapMode::names, *shift.fittingMiddleC, true });
        EXPECT_FALSE (hasProblems (settled.diagnostics)) << octaves;
        EXPECT_EQ (settled.lines.size(), 2u) << octaves;
    }
}

// A refused half leaves its partner without a pair. The partner must then give the real reason,
// its other half's refusal, and not claim that no such half exists.
TEST (SampleMap, AHalfWhoseOtherHalfIsRefusedSaysWhy)
{
    // The right half sounds an octave above its name; the left half is in tune.
    const auto readAndListen = [] (const juce::File& file)
    {
        FileNote note;
        note.opened = note.listened = true;
        // The space before R keeps the match to the side's token. The right half sounds 72 against
        // a name of 60 and is refused; the left half sounds its 60 exactly.
        note.pitch = SamplePitch { file.getFileName().contains (" R") ? 72 : 60, 0.0 };
        return note;
    };

    const auto sep = juce::File::getSeparatorString();
    const auto map =
        mapSamples (readAll ({ sep + "f" + sep + "Piano C4 L.wav", sep + "f" + sep + "Piano C4 R.wav" }, readAndListen),
                    { MapMode::names, c4, true });
    // Both files are listed, yet the count speaks of 1 root: the left half falls with its pair and
    // was not itself refused by the pitch check.
    EXPECT_EQ (
        linesOf (map.diagnostics, Diagnostic::Severity::problem),
        juce::StringArray ({ "Piano C4 L.wav: the left half of a stereo pair whose right half, Piano C4 R.wav, is "
                             "refused: its root is C4 (60), from its name, but it sounds C5 (72)",
                             "Piano C4 R.wav: its root is C4 (60), from its name, but it sounds C5 (72)",
                             "the pitch check refuses 1 root: --no-pitch-check keeps the notes the names and "
                             "files give" }));
}

// The search for a fitting middle C moves the names by whole octaves, so it cannot mend a name
// that is two semitones off. The result then has to stay in the convention asked for, with its
// ordinary diagnostics.
TEST (SampleMap, WhereNoMiddleCMakesTheNamesAgreeWithTheAudioTheFolderFailsAsRead)
{
    // A D sounding where its name says C, in every convention.
    const auto readAndListen = [] (const juce::File&)
    {
        FileNote note;
        note.opened = note.listened = true;
        // "C4" can mean 48, 60 or 72 under the three conventions, and none of them is 62.
        note.pitch = SamplePitch { 62, 0.0 };
        return note;
    };

    const auto sep = juce::File::getSeparatorString();
    MapOptions options { MapMode::names, c4, true };
    options.findMiddleC = true;
    const auto map = mapSamples (readAll ({ sep + "f" + sep + "Odd C4.wav" }, readAndListen), options);
    // The map reports the convention it was read with; having tried others must leave no trace in
    // it.
    EXPECT_EQ (map.middleC, c4);
    EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::problem),
               juce::StringArray ({ "Odd C4.wav: its root is C4 (60), from its name, but it sounds D4 (62)",
                                    "the pitch check refuses 1 root: --no-pitch-check keeps the notes the names and "
                                    "files give" }));
    // No convention was settled on, so there must be no notice that speaks of one.
    EXPECT_TRUE (linesOf (map.diagnostics, Diagnostic::Severity::notice).isEmpty());
}
