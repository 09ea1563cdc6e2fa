// SPDX-License-Identifier: GPL-3.0-or-later
// Instruments of other formats brought into presets: SFZ files read as the format defines them,
// Hydrogen kits and their archives, each imported by the real sorvane-batch and heard through
// its render.
#include "ArchiveBytes.h"
#include "BatchProcess.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"
#include "TinySoundFont.h"
#include "ZipEntries.h"

#include "batch/BatchRun.h"
#include "files/PresetFileWriter.h"
#include "import/HydrogenKit.h"
#include "import/SfzImport.h"
#include "preset/PresetTemplate.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <tuple>

using namespace sorvane;

namespace
{
    void writeFile (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    std::string tone (double midi, double seconds = 1.5)
    {
        SynthesisedSounds::Tone t;
        t.midi = midi;
        t.numPartials = 1;
        t.seconds = seconds;
        return SynthesisedSounds::toWavFile (SynthesisedSounds::synthesise (t));
    }

    // The preset file the program writes for groups, as the template holds them: the document's
    // declaration and root, the template with the groups before its "</groups>", in CR LF lines.
    std::string presetWithGroups (const std::string& groups)
    {
        const std::string body (presetTemplateText);
        const auto at = body.find ("</groups>");
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DecentSampler minVersion=\"1.0.0\">\n   "
                          + body.substr (0, at) + groups + "\n" + body.substr (at) + "\n</DecentSampler>\n";
        const auto bytes = toCrLfUtf8 (juce::String::fromUTF8 (text.data(), (int) text.size()));
        return { (const char*) bytes.getData(), bytes.getSize() };
    }

    juce::AudioBuffer<float> render (const juce::File& preset, const std::string& notes, const juce::File& folder)
    {
        const auto run = runBatchProcess (
            { "--render=" + notes, "--release=0", "--rate=44100", "--output=heard.wav", path (preset) }, folder);
        EXPECT_EQ (run.status, 0) << run.err;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (folder.getChildFile ("heard.wav").createInputStream().release(), true));
        juce::AudioBuffer<float> audio;

        if (reader != nullptr)
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        }

        return audio;
    }

    double centsFrom (double hz, double midi)
    {
        return 1200.0 * std::log2 (hz / (440.0 * std::pow (2.0, (midi - 69) / 12.0)));
    }

    double rmsOf (const juce::AudioBuffer<float>& audio, int start, int length)
    {
        return audio.getNumSamples() >= start + length ? audio.getRMSLevel (0, start, length) : 0.0;
    }
} // namespace

// Each case an SFZ file (and the files it includes) and the groups it becomes, the samples named
// as found below /k.
TEST (SfzImport, ReadsHeadersDefinesIncludesAndPathsAsTheFormatDoes)
{
    const struct
    {
        const char* what;
        std::map<juce::String, juce::String> includes;
        const char* sfz;
        const char* groups;
        const char* notice;
    } cases[] = {
        { "each header inherits from those above it, and a new one starts afresh",
          {},
          "<global> volume=-6 lovel=10\n<master> pan=20\n<group> tune=5\n<region> sample=a.wav key=60 tune=7\n"
          "<group> hivel=100\n<region> sample=b.wav key=62\n<master>\n<region> sample=c.wav key=64\n"
          "<global>\n<region> sample=d.wav key=65\n",
          "<group >\n"
          "   <sample loNote= \"60\" hiNote= \"60\" loVel= \"10\" hiVel= \"127\" rootNote= \"60\" path= \"a.wav\" tuning= \"0.07\" volume= \"-6.0dB\" pan= \"20\"  />\n"
          "<sample loNote= \"62\" hiNote= \"62\" loVel= \"10\" hiVel= \"100\" rootNote= \"62\" path= \"b.wav\" volume= \"-6.0dB\" pan= \"20\"  />\n"
          "<sample loNote= \"64\" hiNote= \"64\" loVel= \"10\" hiVel= \"127\" rootNote= \"64\" path= \"c.wav\" volume= \"-6.0dB\"  />\n"
          "<sample loNote= \"65\" hiNote= \"65\" loVel= \"1\" hiVel= \"127\" rootNote= \"65\" path= \"d.wav\"  />\n"
          "</group>\n",
          "" },
        { "#define and #include, an include defining what the file uses after it",
          { { "inc/common.sfzh", "#define $NAME snare\n<group> ampeg_release=0.25 // released\n" } },
          "#define $KEY 62\n#include \"inc/common.sfzh\"\n<region> sample=$NAME.wav key=$KEY\n",
          "<group >\n"
          "   <sample loNote= \"62\" hiNote= \"62\" loVel= \"1\" hiVel= \"127\" rootNote= \"62\" path= \"snare.wav\" release= \"0.25\"  />\n"
          "</group>\n",
          "" },
        { "default_path, backslashes, a name with spaces, comments and odd spacing",
          {},
          "<control>default_path=Samples\\Piano\\   // where they are\n/* a block\n   comment */ <region>   sample=Grand "
          "C4.wav   lokey=c4\thikey=e4\n",
          "<group >\n"
          "   <sample loNote= \"60\" hiNote= \"64\" loVel= \"1\" hiVel= \"127\" rootNote= \"60\" path= \"Samples/Piano/Grand C4.wav\"  />\n"
          "</group>\n",
          "" },
        { "a region's key over the keys and root its group gives, and a region's keys over its group's key",
          {},
          "<group> lokey=64 hikey=84 pitch_keycenter=70\n<region> sample=a.wav key=90\n"
          "<group> key=50\n<region> sample=b.wav lokey=48\n",
          "<group >\n"
          "   <sample loNote= \"90\" hiNote= \"90\" loVel= \"1\" hiVel= \"127\" rootNote= \"90\" path= \"a.wav\"  />\n"
          "<sample loNote= \"48\" hiNote= \"50\" loVel= \"1\" hiVel= \"127\" rootNote= \"50\" path= \"b.wav\"  />\n"
          "</group>\n",
          "" },
        { "note names in any octave, shifted as <control> declares",
          {},
          "<control> octave_offset=1 note_offset=-2\n<region> sample=a.wav lokey=C#3 hikey=eb4 pitch_keycenter=60\n",
          "<group >\n"
          "   <sample loNote= \"39\" hiNote= \"53\" loVel= \"1\" hiVel= \"127\" rootNote= \"50\" path= \"a.wav\"  />\n"
          "</group>\n",
          "" },
        { "round robins, random picks, chokes, envelopes, loops, release triggers and velocity tracking",
          {},
          "<group> seq_length=2 amp_veltrack=50\n<region> sample=a.wav key=36 seq_position=1 group=1 off_by=2\n"
          "<region> sample=b.wav key=36 seq_position=2 off_mode=normal off_by=2\n<group>\n"
          "<region> sample=h.wav key=42 lorand=0 hirand=0.5 ampeg_attack=0.01 ampeg_decay=0.2 ampeg_sustain=50 "
          "ampeg_release=1.5\n"
          "<region> sample=i.wav key=42 lorand=0.5 hirand=1 offset=100 end=2000 loop_mode=loop_continuous "
          "loop_start=200 loop_end=1999\n"
          "<region> sample=r.wav key=42 trigger=release amplitude=50 transpose=-1 pitch_keytrack=0 loop_mode=no_loop\n",
          "<group seqMode= \"round_robin\"   seqLength= \"2\"   ampVelTrack= \"0.5\" >\n"
          "   <sample loNote= \"36\" hiNote= \"36\" loVel= \"1\" hiVel= \"127\" rootNote= \"36\" path= \"a.wav\" seqPosition= \"1\" tags= \"group1\" silencedByTags= \"group2\"  />\n"
          "<sample loNote= \"36\" hiNote= \"36\" loVel= \"1\" hiVel= \"127\" rootNote= \"36\" path= \"b.wav\" seqPosition= \"2\" silencedByTags= \"group2\" silencingMode= \"normal\"  />\n"
          "</group>\n\n"
          "<group seqMode= \"true_random\"   seqLength= \"2\" >\n"
          "   <sample loNote= \"42\" hiNote= \"42\" loVel= \"1\" hiVel= \"127\" rootNote= \"42\" path= \"h.wav\" seqPosition= \"1\" attack= \"0.01\" decay= \"0.2\" sustain= \"0.5\" release= \"1.5\"  />\n"
          "<sample loNote= \"42\" hiNote= \"42\" loVel= \"1\" hiVel= \"127\" rootNote= \"42\" path= \"i.wav\" start= \"100\" loopStart= \"200\" loopEnd= \"1999\" loopEnabled= \"true\" seqPosition= \"2\" end= \"2000\"  />\n"
          "</group>\n\n"
          "<group >\n"
          "   <sample loNote= \"42\" hiNote= \"42\" loVel= \"1\" hiVel= \"127\" rootNote= \"42\" path= \"r.wav\" tuning= \"-1.00\" volume= \"-6.0dB\" loopEnabled= \"false\" pitchKeyTrack= \"0\" trigger= \"release\"  />\n"
          "</group>\n",
          "" },
        { "every opcode and header not carried over is counted and named",
          {},
          "<region> sample=a.wav key=60 cutoff=500 resonance=6 fil_type=lpf_2p ampeg_hold=1 loop_mode=one_shot\n"
          "<region> sample=b.wav key=61 cutoff=300 fil_type=hpf_2p lokey=x9\n<effect> type=lofi bitred=90\n"
          "<region> sample=*sine key=62\n"
          "<region> sample=c.wav hikey=-1 on_locc64=64\n",
          // The low-pass at 6 dB of resonance, a Q of 10^(6 / 20), is its group's effect; a high-pass is named.
          "<group >\n"
          "   <sample loNote= \"60\" hiNote= \"60\" loVel= \"1\" hiVel= \"127\" rootNote= \"60\" path= \"a.wav\" loopEnabled= \"false\"  />\n"
          "<effects >\n"
          "   <effect type= \"lowpass\"   frequency= \"500\"   resonance= \"1.995\" />\n\n"
          "</effects>\n\n"
          "</group>\n\n"
          "<group >\n"
          "   <sample loNote= \"61\" hiNote= \"61\" loVel= \"1\" hiVel= \"127\" rootNote= \"61\" path= \"b.wav\"  />\n"
          "</group>\n",
          "10 opcodes not carried over: <effect> (2), ampeg_hold, cutoff=300, fil_type=hpf_2p, hikey=-1, lokey=x9, "
          "loop_mode=one_shot, on_locc64, sample=*sine" },
    };

    const juce::File root ("/k");

    for (auto& c : cases)
    {
        const auto sfz = readSfzText (c.sfz,
                                      [&c] (const juce::String& included, juce::String& error)
                                      {
                                          if (auto found = c.includes.find (included); found != c.includes.end())
                                              return std::optional<juce::String> (found->second);

                                          return (error = "no such file", std::optional<juce::String>());
                                      });
        std::vector<std::vector<juce::File>> files;
        auto instrument = convertSfz (
            sfz,
            [&root] (const juce::String& sample) {
                return SourcePath { root.getChildFile (sample.replaceCharacter ('\\', '/')), {} };
            },
            files);

        for (size_t g = 0; g < instrument.groups.size(); ++g)
            for (size_t s = 0; s < instrument.groups[g].samples.size(); ++s)
                instrument.groups[g].samples[s].entry.fileName = getPathBelow (files[g][s], root);

        const auto text = buildInstrumentDocument (instrument.groups, "</groups>").text;
        EXPECT_EQ (
            text.fromFirstOccurrenceOf ("\n   ", false, false).upToLastOccurrenceOf ("\n</groups>", false, false),
            juce::String (c.groups))
            << c.what;
        EXPECT_EQ (instrument.notices.joinIntoString ("\n"), juce::String (c.notice)) << c.what;
        EXPECT_TRUE (instrument.problems.isEmpty()) << c.what << ": " << instrument.problems.joinIntoString ("; ");
    }
}

// Defines that double one another, and a text of more regions than an instrument holds, are
// refused whole rather than read without end or in part.
TEST (SfzImport, RefusesATextItsDefinesMultiplyPastItsLimits)
{
    juce::String doubling = "#define $D0 <region> sample=a.wav key=60\n";

    for (int i = 1; i <= 40; ++i)
        doubling << "#define $D" << i << " $D" << (i - 1) << " $D" << (i - 1) << "\n";

    std::string regions;

    for (size_t i = 0; i <= maxSfzRegions; ++i)
        regions += "<region>sample=a.wav\n";

    const struct
    {
        juce::String what, text, problem;
    } cases[] = {
        { "a define of 2^40 regions", doubling + "$D40\n", "of text" },
        { "a line of defines past the limit", doubling + "$D20 $D20 $D20 $D20 $D20 $D20 $D20 $D20 $D20\n", "of text" },
        { "more regions than an instrument holds", juce::String (regions), "more than 100000 regions" },
    };

    for (auto& c : cases)
    {
        const auto sfz =
            readSfzText (c.text, [] (const juce::String&, juce::String&) { return std::optional<juce::String>(); });
        EXPECT_TRUE (sfz.regions.empty()) << c.what;
        EXPECT_TRUE (sfz.tooLarge.contains (c.problem)) << c.what << ": " << sfz.tooLarge;

        std::vector<std::vector<juce::File>> files;
        const auto instrument = convertSfz (
            sfz,
            [] (const juce::String& sample) {
                return SourcePath { juce::File ("/k").getChildFile (sample), {} };
            },
            files);
        EXPECT_EQ (instrument.problems.joinIntoString ("; "), sfz.tooLarge) << c.what;
    }

    // Below the limits, a define's regions are all read.
    const auto read = readSfzText (doubling.upToFirstOccurrenceOf ("#define $D11 ", false, false) + "$D10\n",
                                   [] (const juce::String&, juce::String&) { return std::optional<juce::String>(); });
    EXPECT_TRUE (read.tooLarge.isEmpty()) << read.tooLarge;
    EXPECT_EQ (read.regions.size(), 1024u);
}

// An instrument whose program sits in Programs/ and its samples in Samples/, named in another
// case than on disk: the preset goes in the folder above both, naming the samples as they are,
// and plays each note at the pitch, level and length its opcodes give.
TEST (SfzImport, PlacesThePresetAboveItsSamplesAndPlaysAsTheFileMeans)
{
    ScopedTempFolder temp;
    const auto instrument = temp.makeFolder ("Lead");
    writeFile (instrument.getChildFile ("Samples/Tone A4.wav"), tone (69));
    writeFile (instrument.getChildFile ("Programs/lead.sfz"),
               "<control> default_path=..\\samples\\\n"
               "<global> ampeg_release=0\n"
               "<region> sample=tone a4.wav lokey=60 hikey=70 pitch_keycenter=a4 tune=-20\n"
               "<region> sample=Tone A4.wav key=81 transpose=-12 volume=-6 amplitude=50\n"
               "<region> sample=Tone A4.wav key=90 pitch_keycenter=90 end=22049 fil_veltrack=10\n");

    const auto run = runBatchProcess ({ "--import", "Lead/Programs/lead.sfz" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    const auto preset = instrument.getChildFile ("lead.dspreset");
    EXPECT_EQ (run.out, path (preset) + ": 3 samples\n");
    EXPECT_EQ (run.err,
               "sorvane-batch: " + path (instrument.getChildFile ("Programs/lead.sfz"))
                   + ": 1 opcode not carried over: fil_veltrack\n");
    EXPECT_EQ (
        readBytes (preset),
        presetWithGroups (
            "<group >\n"
            "   <sample loNote= \"60\" hiNote= \"70\" loVel= \"1\" hiVel= \"127\" rootNote= \"69\" path= \"Samples/Tone A4.wav\" tuning= \"-0.20\" release= \"0\"  />\n"
            "<sample loNote= \"81\" hiNote= \"81\" loVel= \"1\" hiVel= \"127\" rootNote= \"81\" path= \"Samples/Tone A4.wav\" tuning= \"-12.00\" volume= \"-12.0dB\" release= \"0\"  />\n"
            "<sample loNote= \"90\" hiNote= \"90\" loVel= \"1\" hiVel= \"127\" rootNote= \"90\" path= \"Samples/Tone A4.wav\" end= \"22049\" release= \"0\"  />\n"
            "</group>\n"));

    // Heard: 20 cents flat over the range; an octave below the sample's own pitch at its root,
    // and 12 dB down; cut at its end while the key is still held.
    const auto rate = 44100.0;
    const auto low = render (preset, "64:127:1", temp.get());
    EXPECT_NEAR (
        centsFrom (SynthesisedSounds::estimateFrequency (low.getReadPointer (0) + 4410, 22050, rate), 64), -20.0, 1.0);
    const auto unchanged = render (preset, "69:127:1", temp.get());
    const auto quieter = render (preset, "81:127:1", temp.get());
    EXPECT_NEAR (centsFrom (SynthesisedSounds::estimateFrequency (quieter.getReadPointer (0) + 4410, 22050, rate), 57),
                 0.0,
                 1.0);
    EXPECT_NEAR (
        juce::Decibels::gainToDecibels (rmsOf (quieter, 4410, 22050) / rmsOf (unchanged, 4410, 22050)), -12.0, 0.2);
    const auto cut = render (preset, "90:127:1", temp.get());
    EXPECT_GT (rmsOf (cut, 11025, 4410), 0.01);
    EXPECT_LT (rmsOf (cut, 23000, 4410), 1e-4) << "it ends at its end frame, held or not";
}

// What an SFZ file may not reach: a sample above the folder that holds its own, an absolute path
// and a missing file are named, and no preset is written.
TEST (SfzImport, NamesEverySampleItMayNotReadAndWritesNothing)
{
    ScopedTempFolder temp;
    writeFile (temp.get().getChildFile ("outside.wav"), tone (60, 0.1));
    writeFile (temp.get().getChildFile ("A/B/p.sfz"),
               "<region> sample=../../outside.wav\n<region> sample=/etc/passwd\n<region> sample=missing.wav\n"
               "<region> sample=~/.profile\n"
               "#include \"../../x.sfzh\"\n");
    const auto before = snapshot (temp.get());
    const auto run = runBatchProcess ({ "--import", "A/B/p.sfz" }, temp.get());
    EXPECT_EQ (run.status, 1);
    const auto name = "sorvane-batch: " + path (temp.get().getChildFile ("A/B/p.sfz")) + ": ";
    EXPECT_EQ (run.err,
               name + "#include \"../../x.sfzh\": climbs above " + path (temp.get().getChildFile ("A")) + "\n" + name
                   + "sample ../../outside.wav: climbs above " + path (temp.get().getChildFile ("A")) + "\n" + name
                   + "sample /etc/passwd: an absolute path\n" + name + "sample missing.wav: no such file\n" + name
                   + "sample ~/.profile: no such file\n");
    EXPECT_EQ (snapshot (temp.get()), before);
}

namespace
{
    const char* const drumkitXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<drumkit_info xmlns="http://www.hydrogen-music.org/drumkit">
 <name>Test Kit</name>
 <instrumentList>
  <instrument>
   <id>0</id><name>Kick</name><volume>1</volume><gain>1</gain>
   <instrumentComponent>
    <component_id>0</component_id><gain>0.5</gain>
    <layer><filename>kick soft.wav</filename><min>0</min><max>0.5</max><gain>2</gain><pitch>0</pitch></layer>
    <layer><filename>Kick Hard.WAV</filename><min>0.4</min><max>1</max><gain>1</gain><pitch>1.5</pitch></layer>
   </instrumentComponent>
  </instrument>
  <instrument>
   <id>1</id><name>Closed HiHat</name><volume>0.5</volume><pan_L>1</pan_L><pan_R>0.5</pan_R><muteGroup>0</muteGroup>
   <layer><filename>hat.wav</filename><min>0</min><max>1</max><gain>1</gain><pitch>0</pitch></layer>
  </instrument>
  <instrument>
   <id>2</id><name>Open HiHat</name><muteGroup>0</muteGroup><filterActive>true</filterActive>
   <filterCutoff>0.5</filterCutoff><filterResonance>0.5</filterResonance>
   <layer><filename>hat.wav</filename><min>0</min><max>1</max><gain>1</gain><pitch>-2</pitch></layer>
  </instrument>
  <instrument>
   <id>3</id><name>Zap &amp; Co</name><midiOutNote>70</midiOutNote><sampleSelectionAlgo>ROUND_ROBIN</sampleSelectionAlgo>
   <layer><filename>zap1.wav</filename><min>0</min><max>1</max></layer>
   <layer><filename>zap2.wav</filename><min>0</min><max>1</max></layer>
  </instrument>
 </instrumentList>
</drumkit_info>
)";

    // The kit's samples: each a tone of its own, so that a render says which one played.
    void layOutKit (const juce::File& kit)
    {
        writeFile (kit.getChildFile ("drumkit.xml"), drumkitXml);
        writeFile (kit.getChildFile ("kick soft.wav"), tone (40, 1));
        writeFile (kit.getChildFile ("kick hard.wav"), tone (52, 1));
        writeFile (kit.getChildFile ("hat.wav"), tone (80, 1));
        writeFile (kit.getChildFile ("zap1.wav"), tone (60, 1));
        writeFile (kit.getChildFile ("zap2.wav"), tone (62, 1));
    }

    const char* const kitGroups =
        "<group >\n"
        "   <sample loNote= \"36\" hiNote= \"36\" loVel= \"1\" hiVel= \"63\" rootNote= \"36\" path= \"kick soft.wav\"  />\n"
        "<sample loNote= \"36\" hiNote= \"36\" loVel= \"64\" hiVel= \"127\" rootNote= \"36\" path= \"kick hard.wav\" tuning= \"1.50\" volume= \"-6.0dB\"  />\n"
        "</group>\n\n"
        "<group volume= \"-6.0dB\"   pan= \"-50\"   tags= \"instrument42\"   silencedByTags= \"instrument46\" >\n"
        "   <sample loNote= \"42\" hiNote= \"42\" loVel= \"1\" hiVel= \"127\" rootNote= \"42\" path= \"hat.wav\"  />\n"
        "</group>\n\n"
        "<group tags= \"instrument46\"   silencedByTags= \"instrument42\" >\n"
        "   <sample loNote= \"46\" hiNote= \"46\" loVel= \"1\" hiVel= \"127\" rootNote= \"46\" path= \"hat.wav\" tuning= \"-2.00\"  />\n"
        // Hydrogen's filter at a cutoff and a resonance of 0.5: poles where the cookbook
        // low-pass's are at 4110.8 Hz (at 44.1 kHz) and a Q of 0.829.
        "<effects >\n"
        "   <effect type= \"lowpass\"   frequency= \"4110.8\"   resonance= \"0.829\" />\n\n"
        "</effects>\n\n"
        "</group>\n\n"
        "<group seqMode= \"round_robin\"   seqLength= \"2\" >\n"
        "   <sample loNote= \"70\" hiNote= \"70\" loVel= \"1\" hiVel= \"127\" rootNote= \"70\" path= \"zap1.wav\" seqPosition= \"1\"  />\n"
        "<sample loNote= \"70\" hiNote= \"70\" loVel= \"1\" hiVel= \"127\" rootNote= \"70\" path= \"zap2.wav\" seqPosition= \"2\"  />\n"
        "</group>\n";
} // namespace

// Each instrument on the key its name gives (else the key the kit sends), its layers at the
// velocities at which Hydrogen plays them, with their gain and pitch, the instrument's level and
// pan, its mute group and its round robins; heard, each layer at its velocities.
TEST (HydrogenImport, PutsEachInstrumentOnItsKeyWithItsLayersAsTheKitPlaysThem)
{
    ScopedTempFolder temp;
    const auto kit = temp.makeFolder ("Test Kit");
    layOutKit (kit);
    const auto preset = kit.getChildFile ("Test Kit.dspreset");

    const auto planned = runBatchProcess ({ "--import", "--dry-run", "Test Kit" }, temp.get());
    EXPECT_EQ (planned.status, 0) << planned.err;
    EXPECT_EQ (planned.out,
               path (preset)
                   + ": 6 samples\n  kick soft.wav\n  kick hard.wav\n  hat.wav\n  hat.wav\n  zap1.wav\n  zap2.wav\n");
    EXPECT_FALSE (preset.exists()) << "a dry run writes nothing";

    const auto run = runBatchProcess ({ "--import", "Test Kit" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, path (preset) + ": 6 samples\n");
    EXPECT_EQ (run.err, "");
    EXPECT_EQ (readBytes (preset), presetWithGroups (kitGroups));

    const auto rate = 44100.0;

    for (const auto& [velocity, midi] :
         { std::pair<int, double> { 30, 40.0 }, { 63, 40.0 }, { 64, 53.5 }, { 127, 53.5 } })
    {
        const auto heard = render (preset, "36:" + std::to_string (velocity) + ":0.5", temp.get());
        EXPECT_NEAR (
            centsFrom (SynthesisedSounds::estimateFrequency (heard.getReadPointer (0) + 2205, 17640, rate), midi),
            0.0,
            2.0)
            << velocity;
    }

    // Again, with a backup of the preset it replaces, and then left as it is.
    const auto again = runBatchProcess ({ "--import", "--backup", "Test Kit" }, temp.get());
    EXPECT_EQ (again.out,
               path (preset) + ": 6 samples (backup: " + path (kit.getChildFile ("Test Kit.dspreset~")) + ")\n");
    const auto kept = runBatchProcess ({ "--import", "--no-clobber", "Test Kit" }, temp.get());
    EXPECT_EQ (kept.out, path (preset) + ": exists, left as it is (--no-clobber)\n");
}

// Where several instruments claim one key, the one whose name is closest to the key's drum takes
// it, whatever the kit's order; the others go to free keys.
TEST (HydrogenImport, TheClosestInstrumentTakesAKeyWhateverTheKitsOrder)
{
    juce::String instruments;

    // The files are not there, so an envelope has no sample's rate to be timed by.
    for (auto* name : { "Hat Semi-Open", "Hat Open", "Snare Rimshot", "Side Stick", "Hat Swish", "Hat Closed" })
        instruments << "<instrument><name>" << name << "</name><Release>5000</Release><layer><filename>" << name
                    << ".wav</filename></layer></instrument>";

    const auto xml =
        juce::parseXML ("<drumkit_info><instrumentList>" + instruments + "</instrumentList></drumkit_info>");
    ASSERT_NE (xml, nullptr);
    std::vector<std::vector<juce::File>> files;
    const auto kit = convertHydrogenKit (
        *xml,
        [] (const juce::String& sample) {
            return SourcePath { juce::File ("/k").getChildFile (sample), {} };
        },
        files);
    juce::StringArray keys;

    for (size_t g = 0; g < kit.groups.size(); ++g)
        keys.add (juce::String (kit.groups[g].samples.front().entry.rootNote) + " "
                  + files[g].front().getFileNameWithoutExtension());

    EXPECT_EQ (keys,
               juce::StringArray ({ "60 Hat Semi-Open",
                                    "46 Hat Open",
                                    "61 Snare Rimshot",
                                    "37 Side Stick",
                                    "62 Hat Swish",
                                    "42 Hat Closed" }));
    EXPECT_EQ (kit.notices,
               juce::StringArray ({ "not carried over: envelope (no time for a sample's rate and pitch) (6)" }));
    EXPECT_FALSE (kit.groups.front().settings.release.has_value());
}

// Hydrogen's envelope, in frames of the sample as it plays it, in seconds: one for the group
// where its layers agree, each layer's own where their pitches differ; and heard, the sustain at
// its level and the release over its time.
TEST (HydrogenImport, CarriesTheKitsEnvelopeOverAndItIsHeardAsSet)
{
    ScopedTempFolder temp;
    const auto kit = temp.makeFolder ("Env");
    writeFile (kit.getChildFile ("drumkit.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<drumkit_info xmlns="http://www.hydrogen-music.org/drumkit">
 <name>Env</name>
 <instrumentList>
  <instrument>
   <name>Crash</name><Attack>441</Attack><Decay>4410</Decay><Sustain>0.5</Sustain><Release>22050</Release>
   <layer><filename>tone.wav</filename><min>0</min><max>1</max></layer>
  </instrument>
  <instrument>
   <name>Ride</name><Attack>0</Attack><Decay>0</Decay><Sustain>1</Sustain><Release>44100</Release>
   <randomPitchFactor>0.2</randomPitchFactor><filterActive>true</filterActive><filterResonance>1</filterResonance>
   <layer><filename>tone.wav</filename><min>0</min><max>0.5</max><pitch>0</pitch></layer>
   <layer><filename>tone.wav</filename><min>0.5</min><max>1</max><pitch>12</pitch></layer>
  </instrument>
  <instrument>
   <name>Cowbell</name><Release>1000</Release>
   <layer><filename>tone.wav</filename><min>0</min><max>1</max></layer>
  </instrument>
 </instrumentList>
</drumkit_info>
)");
    writeFile (kit.getChildFile ("tone.wav"), tone (69, 2));
    const auto run = runBatchProcess ({ "--import", "Env" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, "sorvane-batch: " + path (kit) + ": not carried over: filterActive, randomPitchFactor\n");
    const auto preset = kit.getChildFile ("Env.dspreset");
    EXPECT_EQ (
        readBytes (preset),
        presetWithGroups (
            "<group attack= \"0.01\"   decay= \"0.1\"   sustain= \"0.5\"   release= \"0.5\" >\n"
            "   <sample loNote= \"49\" hiNote= \"49\" loVel= \"1\" hiVel= \"127\" rootNote= \"49\" path= \"tone.wav\"  />\n"
            "</group>\n\n"
            "<group >\n"
            "   <sample loNote= \"51\" hiNote= \"51\" loVel= \"1\" hiVel= \"63\" rootNote= \"51\" path= \"tone.wav\" release= \"1\"  />\n"
            "<sample loNote= \"51\" hiNote= \"51\" loVel= \"64\" hiVel= \"127\" rootNote= \"51\" path= \"tone.wav\" tuning= \"12.00\" release= \"0.5\"  />\n"
            "</group>\n\n"
            "<group >\n"
            "   <sample loNote= \"56\" hiNote= \"56\" loVel= \"1\" hiVel= \"127\" rootNote= \"56\" path= \"tone.wav\"  />\n"
            "</group>\n"));

    // Held half a second and let go: the sustain at half the level of the tone the cowbell plays
    // as it is, and the release falling over half a second from it.
    const auto heard = [&] (const char* note)
    {
        const auto rendered = runBatchProcess (
            { std::string ("--render=") + note, "--release=1", "--rate=44100", "--output=heard.wav", path (preset) },
            temp.get());
        EXPECT_EQ (rendered.status, 0) << rendered.err;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (temp.get().getChildFile ("heard.wav").createInputStream().release(), true));
        juce::AudioBuffer<float> audio;

        if (reader != nullptr)
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        }

        return audio;
    };
    const auto plain = heard ("56:127:0.5");
    const auto shaped = heard ("49:127:0.5");
    const auto window = 2205;
    const auto held = rmsOf (shaped, 13230, window);
    ASSERT_GT (rmsOf (plain, 13230, window), 0.01);
    EXPECT_NEAR (held / rmsOf (plain, 13230, window), 0.5, 0.03);

    for (const auto& [after, level] : { std::pair { 0.1, 0.8 }, { 0.25, 0.5 }, { 0.4, 0.2 } })
        EXPECT_NEAR (rmsOf (shaped, (int) ((0.5 + after) * 44100) - window / 2, window) / held, level, 0.06) << after;

    EXPECT_LT (rmsOf (shaped, (int) (1.05 * 44100), window), held * 0.01) << "silent once its release is over";
}

// With --output, the preset goes there and its samples are copied below it; a sample of the
// kit's outside its folder is named and keeps the kit from being imported.
TEST (HydrogenImport, WritesToTheOutputFolderAndReadsNothingOutsideTheKit)
{
    ScopedTempFolder temp;
    const auto kit = temp.makeFolder ("Kit");
    layOutKit (kit);
    const auto run = runBatchProcess ({ "--import", "--output=Out", "Kit" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    const auto out = temp.get().getChildFile ("Out");
    EXPECT_EQ (run.out, path (out.getChildFile ("Kit.dspreset")) + ": 6 samples\n");

    for (auto* name : { "kick soft.wav", "kick hard.wav", "hat.wav", "zap1.wav", "zap2.wav" })
        EXPECT_EQ (readBytes (out.getChildFile (name)), readBytes (kit.getChildFile (name))) << name;

    writeFile (temp.get().getChildFile ("secret.wav"), tone (60, 0.1));
    writeFile (kit.getChildFile ("drumkit.xml"),
               juce::String (drumkitXml).replace ("zap2.wav", "../secret.wav").toStdString());
    const auto before = snapshot (temp.get());
    const auto refused = runBatchProcess ({ "--import", "Kit" }, temp.get());
    EXPECT_EQ (refused.status, 1);
    EXPECT_EQ (refused.err,
               "sorvane-batch: " + path (kit) + ": Zap & Co: sample ../secret.wav: climbs above " + path (kit) + "\n");
    EXPECT_EQ (snapshot (temp.get()), before);
}

namespace
{
    // A tar entry's header, laid out as POSIX's ustar format has it.
} // namespace

// A .h2drumkit is unpacked beside itself and imported; one with an entry that climbs out, is
// absolute or is a link is refused whole, with nothing written.
TEST (HydrogenImport, UnpacksAnArchiveBesideItselfAndRefusesOneThatLeavesItsFolder)
{
    const struct
    {
        std::string name;
        char type;
        const char* error;
    } refusals[] = { { "../evil.wav", '0', "../evil.wav: outside the archive's folder" },
                     { "Kit/../../evil.wav", '0', "Kit/../../evil.wav: outside the archive's folder" },
                     { "/tmp/evil.wav", '0', "/tmp/evil.wav: outside the archive's folder" },
                     { "Kit/link.wav", '2', "Kit/link.wav: a link" },
                     { "Kit/./../x.wav", '0', "Kit/./../x.wav: outside the archive's folder" } };

    for (auto& refusal : refusals)
    {
        ScopedTempFolder temp;
        writeFile (temp.get().getChildFile ("kit.h2drumkit"),
                   tarGz ({ { "Kit/drumkit.xml", drumkitXml, '0' }, { refusal.name, "RIFF", refusal.type } }));
        const auto before = snapshot (temp.get());
        const auto run = runBatchProcess ({ "--import", "kit.h2drumkit" }, temp.get());
        EXPECT_EQ (run.status, 1) << refusal.name;
        EXPECT_EQ (run.err,
                   "sorvane-batch: " + path (temp.get().getChildFile ("kit.h2drumkit"))
                       + ": cannot unpack the archive: " + refusal.error + "\n");
        EXPECT_EQ (snapshot (temp.get()), before) << refusal.name;
    }

    ScopedTempFolder temp;
    std::vector<std::tuple<std::string, std::string, char>> entries { { "Test Kit/", "", '5' },
                                                                      { "Test Kit/drumkit.xml", drumkitXml, '0' } };

    for (auto* name : { "kick soft.wav", "kick hard.wav", "hat.wav", "zap1.wav", "zap2.wav" })
        entries.push_back ({ std::string ("Test Kit/") + name, tone (60, 0.1), '0' });

    writeFile (temp.get().getChildFile ("kit.h2drumkit"), tarGz (entries));
    const auto kit = temp.get().getChildFile ("Test Kit");
    const auto planned = runBatchProcess ({ "--import", "--dry-run", "kit.h2drumkit" }, temp.get());
    EXPECT_EQ (planned.out, path (kit) + ": to unpack from " + path (temp.get().getChildFile ("kit.h2drumkit")) + "\n");
    EXPECT_FALSE (kit.exists()) << "a dry run unpacks nothing";
    const auto run = runBatchProcess ({ "--import", "kit.h2drumkit" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out,
               path (kit) + ": unpacked from " + path (temp.get().getChildFile ("kit.h2drumkit")) + "\n"
                   + path (kit.getChildFile ("Test Kit.dspreset")) + ": 6 samples\n");
    EXPECT_EQ (readBytes (kit.getChildFile ("drumkit.xml")), std::string (drumkitXml));
    EXPECT_EQ (readBytes (kit.getChildFile ("Test Kit.dspreset")), presetWithGroups (kitGroups));

    // An archive cut short inside its last entry is refused before anything is unpacked.
    ScopedTempFolder cut;
    size_t entriesSize = 0;

    for (auto& [name, content, type] : entries)
        entriesSize += 512 + (content.size() + 511) / 512 * 512;

    writeFile (cut.get().getChildFile ("kit.h2drumkit"), tarGz (entries, entriesSize - 1000));
    const auto cutRun = runBatchProcess ({ "--import", "kit.h2drumkit" }, cut.get());
    EXPECT_EQ (cutRun.status, 1);
    EXPECT_EQ (cutRun.err,
               "sorvane-batch: " + path (cut.get().getChildFile ("kit.h2drumkit"))
                   + ": cannot unpack the archive: cut short\n");
    EXPECT_FALSE (cut.get().getChildFile ("Test Kit").exists());
}

namespace
{
    // DSLibraryInfo.xml as a library named so, at the version every library has, holds it.
    std::string libraryInfo (const std::string& name)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DecentSamplerLibraryInfo name=\"" + name
               + "\" version=\"1.0.0\"/>\r\n";
    }

    // The entries a library should hold: each name with the bytes of the file below top that it
    // names, after the library's information.
    std::vector<std::pair<std::string, std::string>>
        entriesOf (const std::string& info, const juce::File& top, const std::vector<std::string>& names)
    {
        std::vector<std::pair<std::string, std::string>> entries { { "DSLibraryInfo.xml", info } };

        for (auto& name : names)
            entries.push_back ({ name, readBytes (top.getChildFile (name)) });

        return entries;
    }

    // An SFZ instrument with its program in a folder of its own: the preset goes above both, with
    // one sample it names and one it does not.
    void layOutLead (const juce::File& lead)
    {
        writeFile (lead.getChildFile ("Samples/Tone A4.wav"), tone (69, 0.2));
        writeFile (lead.getChildFile ("Samples/Unused.wav"), tone (70, 0.2));
        writeFile (lead.getChildFile ("Programs/lead.sfz"), "<region> sample=../Samples/Tone A4.wav key=69\n");
    }
} // namespace

// A library of imported presets holds each preset with exactly the samples its lines name, each
// once, under its path from where the presets' folders meet, wherever --output put them, and
// nothing else of the sources' folders; a dry run lists it and writes nothing.
TEST (ImportLibrary, PacksAnSfzAndAKitWithTheSamplesTheirPresetsName)
{
    ScopedTempFolder temp;
    layOutLead (temp.get().getChildFile ("Lead"));
    layOutKit (temp.get().getChildFile ("Test Kit"));
    const auto library = temp.get().getChildFile ("Both.dslibrary");
    const std::vector<std::string> names { "Lead/lead.dspreset",         "Lead/Samples/Tone A4.wav",
                                           "Test Kit/Test Kit.dspreset", "Test Kit/kick soft.wav",
                                           "Test Kit/kick hard.wav",     "Test Kit/hat.wav",
                                           "Test Kit/zap1.wav",          "Test Kit/zap2.wav" };

    const auto before = snapshot (temp.get());
    const auto planned = runBatchProcess (
        { "--import", "--dry-run", "--library=Both.dslibrary", "Lead/Programs/lead.sfz", "Test Kit" }, temp.get());
    EXPECT_EQ (planned.status, 0) << planned.err;
    std::string listed = path (library) + ": library of 2 presets, 9 files\n  DSLibraryInfo.xml\n";

    for (auto& name : names)
        listed += "  " + name + "\n";

    EXPECT_NE (planned.out.find (listed + "2 presets to write, 0 failures\n"), std::string::npos) << planned.out;
    EXPECT_EQ (snapshot (temp.get()), before) << "a dry run writes nothing";

    const auto run =
        runBatchProcess ({ "--import", "--library=Both.dslibrary", "Lead/Programs/lead.sfz", "Test Kit" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_NE (run.out.find (path (library) + ": library of 2 presets, 9 files\n"), std::string::npos) << run.out;
    EXPECT_EQ (readZipEntries (library), entriesOf (libraryInfo ("Both"), temp.get(), names));

    // With --output the presets and the copies of their samples are in one folder, which the
    // library keeps as it is.
    const auto named = runBatchProcess ({ "--import",
                                          "--output=Out",
                                          "--library=Out.dslibrary",
                                          "--library-name=Lead & Drums",
                                          "Lead/Programs/lead.sfz",
                                          "Test Kit" },
                                        temp.get());
    ASSERT_EQ (named.status, 0) << named.err;
    EXPECT_EQ (readZipEntries (temp.get().getChildFile ("Out.dslibrary")),
               entriesOf (libraryInfo ("Lead &amp; Drums"),
                          temp.get(),
                          { "Out/lead.dspreset",
                            "Out/Samples/Tone A4.wav",
                            "Out/Test Kit.dspreset",
                            "Out/kick soft.wav",
                            "Out/kick hard.wav",
                            "Out/hat.wav",
                            "Out/zap1.wav",
                            "Out/zap2.wav" }));
}

// What cannot go in is left out and named, and the run fails: a source that got no preset, and a
// preset left as it is that names a sample outside its folder; a kept preset that names its own
// samples goes in whole; with nothing to pack no library is written.
TEST (ImportLibrary, LeavesOutWhatItMayNotPackAndSaysWhy)
{
    ScopedTempFolder temp;
    const auto lead = temp.get().getChildFile ("Lead");
    layOutLead (lead);
    layOutKit (temp.get().getChildFile ("Test Kit"));
    writeFile (temp.get().getChildFile ("Broken/broken.sfz"), "<region> sample=missing.wav key=60\n");
    writeFile (temp.get().getChildFile ("secret.wav"), tone (60, 0.1));
    const auto broken = path (temp.get().getChildFile ("Broken/broken.sfz"));
    const auto library = temp.get().getChildFile ("L.dslibrary");

    const auto failing =
        runBatchProcess ({ "--import", "--library=L.dslibrary", "Broken/broken.sfz", "Test Kit" }, temp.get());
    EXPECT_EQ (failing.status, 1);
    EXPECT_NE (failing.err.find ("sorvane-batch: " + broken + ": left out of L.dslibrary, as it got no preset\n"),
               std::string::npos)
        << failing.err;
    const auto entries = readZipEntries (library);
    ASSERT_EQ (entries.size(), 7u);
    EXPECT_EQ (entries[1].first, "Test Kit/Test Kit.dspreset");

    // Kept with --no-clobber: the kit's preset as it is now, the lead's naming a sample above it.
    const auto kitPreset = temp.get().getChildFile ("Test Kit/Test Kit.dspreset");
    writeFile (kitPreset, presetWithGroups ("<group><sample rootNote=\"60\" path=\"hat.wav\"/></group>"));
    writeFile (lead.getChildFile ("lead.dspreset"),
               presetWithGroups ("<group><sample rootNote=\"60\" path=\"../secret.wav\"/></group>"));
    const auto kept = runBatchProcess (
        { "--import", "--no-clobber", "--library=K.dslibrary", "Lead/Programs/lead.sfz", "Test Kit" }, temp.get());
    EXPECT_EQ (kept.status, 1);
    EXPECT_NE (kept.err.find ("sorvane-batch: " + path (lead.getChildFile ("lead.dspreset"))
                              + ": left out of K.dslibrary, as its preset, left as it is, names ../secret.wav, which "
                                "is not a file in its folder\n"),
               std::string::npos)
        << kept.err;
    EXPECT_EQ (readZipEntries (temp.get().getChildFile ("K.dslibrary")),
               entriesOf (libraryInfo ("K"), temp.get(), { "Test Kit/Test Kit.dspreset", "Test Kit/hat.wav" }));

    const auto none = runBatchProcess ({ "--import", "--library=N.dslibrary", "Broken/broken.sfz" }, temp.get());
    EXPECT_EQ (none.status, 1);
    EXPECT_NE (none.err.find (path (temp.get().getChildFile ("N.dslibrary"))
                              + ": no preset was imported, so the library was not written\n"),
               std::string::npos)
        << none.err;
    EXPECT_FALSE (temp.get().getChildFile ("N.dslibrary").exists());
}

TEST (ImportCommandLine, RefusesWhatDoesNotGoWithAnImport)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        { { "--import" }, "missing source operand" },
        { { "--import", "--render=60", "--output=x.wav", "k" }, "option '--render' does not go with --import" },
        { { "--import", "--map=drums", "k" }, "option '--map' does not go with --import" },
        { { "--import", "--library-name=K", "k" }, "option '--library-name' needs --library" },
        { { "--import", "--backup", "--no-clobber", "k" }, "options --backup and --no-clobber are mutually exclusive" },
        { { "--output=Out", "folder" }, "invalid output 'Out': expected a file name ending in .wav" },
    };

    for (auto& c : cases)
    {
        std::ostringstream out, err;
        EXPECT_EQ (runBatch (c.arguments, out, err), batchUsageError) << c.error;
        EXPECT_EQ (err.str(),
                   std::string ("sorvane-batch: ") + c.error + "\nTry 'sorvane-batch --help' for more information.\n");
        EXPECT_EQ (out.str(), "");
    }
}

namespace
{
    const char* const systemReasons[] = { "Input/output error", "No space left on device", "Interrupted system call" };

    using Files = std::map<std::string, std::string>;

    /** What a run under faults broke of the promise, or nothing: a run that succeeds leaves what
        a clean run leaves; one that fails has exit status 1 and gives the system's reason, and
        every file it leaves is whole: as it was, as a clean run writes it, or named in its
        message, and never part of one under the name a clean run gives it.
    */
    std::string
        checkImportPromise (const ProcessResult& run, const Files& before, const Files& clean, const Files& after)
    {
        if (run.status == 0)
        {
            for (auto& [name, bytes] : clean)
                if (const auto left = after.find (name); left == after.end() || left->second != bytes)
                    return "exit 0, but " + name + " is not what a clean run leaves";

            for (auto& [name, bytes] : after)
                if (clean.count (name) == 0)
                    return "exit 0, but " + name + " is left, which a clean run does not leave";

            return {};
        }

        if (run.status != 1)
            return "exit status " + std::to_string (run.status);

        if (std::none_of (std::begin (systemReasons),
                          std::end (systemReasons),
                          [&run] (const char* reason) { return run.err.find (reason) != std::string::npos; }))
            return "exit 1, and the message does not give the system's reason";

        for (auto& [name, bytes] : after)
        {
            const auto was = before.find (name), made = clean.find (name);

            if ((was != before.end() && was->second == bytes) || (made != clean.end() && made->second == bytes))
                continue;

            if (made != clean.end() || was != before.end())
                return name + " is left, not whole, under its name";

            if (run.err.find (juce::File (name).getFileName().toStdString()) == std::string::npos)
                return name + " is left without a word";
        }

        return {};
    }
} // namespace

// Every call the import makes in the source's folder fails in turn, and then each call of the
// error path after a fault it reported: unpacking a kit's archive beside itself and importing
// it, and a SoundFont's import writing its samples and presets. None is taken for a success.
TEST (FaultSweep, EveryCallOfAnImportFailsInTurnAndNoneLeavesAPartOfAFile)
{
    std::vector<std::tuple<std::string, std::string, char>> kitEntries { { "Test Kit/", "", '5' },
                                                                         { "Test Kit/drumkit.xml", drumkitXml, '0' } };

    // Noise, which its archive cannot squeeze into fewer reads than one for each entry or so.
    std::uint32_t seed = 1;

    for (auto* name : { "kick soft.wav", "kick hard.wav", "hat.wav", "zap1.wav", "zap2.wav" })
        kitEntries.push_back ({ std::string ("Test Kit/") + name,
                                SynthesisedSounds::toWavFile (SynthesisedSounds::noise (0.5, 0.5, 0, seed++)),
                                '0' });

    const struct
    {
        const char* name;
        std::string bytes;
        int minReads; ///< the archive several, so that one fails inside an entry; the font is mapped
    } sources[] = { { "kit.h2drumkit", tarGz (kitEntries), 6 }, { "Tiny.sf2", TinySoundFont::tinyFont (true), 0 } };

    int runs = 0;

    for (auto& source : sources)
    {
        ScopedTempFolder temp;
        const auto restore = [&]
        {
            for (auto& child : temp.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                ASSERT_TRUE (child.deleteRecursively());

            writeFile (temp.get().getChildFile (source.name), source.bytes);
        };
        const std::vector<std::string> arguments { "--import", source.name };

        restore();
        const auto before = snapshot (temp.get());
        FaultLog clean;
        const auto cleanRun = runWithFaults (arguments, temp.get(), temp.get(), "", &clean);
        ASSERT_EQ (cleanRun.status, 0) << source.name << ": " << cleanRun.err;
        ASSERT_GE (clean.counts["write"], 5) << "the fault library did not see the import's writes";
        ASSERT_GE (clean.counts["read"], source.minReads);
        const auto cleanFiles = snapshot (temp.get());

        const auto runAndCheck = [&] (const std::string& faults, FaultLog& log)
        {
            restore();
            const auto run = runWithFaults (arguments, temp.get(), temp.get(), faults, &log);
            ++runs;
            EXPECT_EQ (checkImportPromise (run, before, cleanFiles, snapshot (temp.get())), "")
                << source.name << ", faults " << faults << "\nstandard error: " << run.err;
            return run.status;
        };

        failEachCallInTurn (clean.calls, runAndCheck);
    }

    std::cout << "import fault sweep: " << runs << " runs"
              << (::testing::Test::HasFailure() ? ", and some broke the promise\n" : ", and every one held it\n");
}
