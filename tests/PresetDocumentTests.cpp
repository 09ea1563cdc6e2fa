// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHelpers.h"

#include "preset/PresetDocument.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    // Turns the raw bytes of a fixture into text with plain line feeds, the only line ending the
    // builder's output is compared with. Bytes that already use line feeds pass through unchanged,
    // so the comparison doesn't depend on which ending the fixture was saved with.
    juce::String withLineFeeds (const std::string& crlfBytes)
    {
        return juce::String::fromUTF8 (crlfBytes.data(), (int) crlfBytes.size()).replace ("\r\n", "\n");
    }

    // Splits at each line feed and keeps empty tokens, so a text that ends in a line feed yields
    // one extra empty string at the end. The tests below therefore expect one more entry than
    // there are lines: 36 lines give 37 strings. The empty third argument means quotation marks
    // don't shield a line feed from splitting.
    juce::StringArray linesOf (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addTokens (text, "\n", {});
        return lines;
    }

    // Keeps only the text of the built document; tests that also need the number of entries call
    // buildPresetDocument themselves.
    juce::String buildFor (const juce::StringArray& names, int startNote)
    {
        return buildPresetDocument (names, startNote, presetTemplateText).text;
    }
} // namespace

TEST (PresetDocument, AttributeHasSpaceAfterEqualsAndTrailingSpace)
{
    EXPECT_EQ (makeAttribute ("loNote", "60"), "loNote= \"60\" ");
    // 13 is 6 for the name, 2 for the equals sign and space, 4 for the quoted value and 1 for the
    // trailing space.
    EXPECT_EQ (makeAttribute ("loNote", "60").length(), 13);
    EXPECT_EQ (makeAttribute ("path", ""), "path= \"\" ");
}

TEST (PresetDocument, AttributeValueEscapesOnlyWhatXmlNeeds)
{
    struct Case
    {
        const char* value;
        const char* expected;
    };

    // Values stand between double quotes, so an apostrophe and a closing angle bracket may stay as
    // they are. Tab, line feed and carriage return become numeric references because an XML parser
    // turns the literal characters into spaces inside an attribute. An ampersand is escaped even
    // where it already starts an entity; otherwise a file really named that way would be read back
    // under another name.
    const Case cases[] = {
        { "a&b.wav", "a&amp;b.wav" },
        { "a<b>.wav", "a&lt;b>.wav" },
        { "say \"hi\".wav", "say &quot;hi&quot;.wav" },
        { "it's a kick.wav", "it's a kick.wav" },
        { "tab\there.wav", "tab&#9;here.wav" },
        { "line\nfeed\r.wav", "line&#10;feed&#13;.wav" },
        { "&amp;.wav", "&amp;amp;.wav" },
        { "; $HOME `x`.wav", "; $HOME `x`.wav" },
    };

    for (auto& c : cases)
        EXPECT_EQ (makeAttribute ("path", c.value), juce::String ("path= \"") + c.expected + "\" ") << c.value;

    // Characters of two, three and four UTF-8 bytes must pass through unescaped. The explicit
    // UTF-8 pointer is needed because a juce::String made from a plain char pointer expects ASCII.
    const auto nonAscii = juce::String (juce::CharPointer_UTF8 ("Fl\xc3\xbcgel \xe2\x99\xab \xf0\x9f\x8e\xb9.wav"));
    EXPECT_EQ (makeAttribute ("path", nonAscii), "path= \"" + nonAscii + "\" ");
}

TEST (PresetDocument, ElementLayout)
{
    struct Case
    {
        juce::StringArray attributes;
        const char* content;
        const char* expected;
    };

    // A tag name is followed by one space even without attributes, and empty content gives the
    // self-closing form. Two attributes are joined by two spaces, which become three with the
    // trailing space makeAttribute leaves. Only the first line of the content is indented, so a
    // second sample line starts at the margin.
    const Case cases[] = {
        { {}, "", "<group />\n" },
        { {}, "x", "<group >\n   x\n</group>\n" },
        { { "a=\"1\"" }, "", "<group a=\"1\"/>\n" },
        { { "a= \"1\" ", "b= \"2\" " }, "", "<group a= \"1\"   b= \"2\" />\n" },
        { { "a=\"1\"" }, "one\ntwo", "<group a=\"1\">\n   one\ntwo\n</group>\n" },
    };

    for (auto& c : cases)
        EXPECT_EQ (makeElement ("group", c.attributes, c.content), c.expected) << c.expected;
}

TEST (PresetDocument, SampleLineEndsWithTwoSpacesBeforeSlash)
{
    // One of the two spaces before the slash is the trailing space of the path attribute.
    EXPECT_EQ (
        makeSampleLine (SampleEntry::onKey ("a.wav", 60)),
        "<sample loNote= \"60\" hiNote= \"60\" loVel= \"1\" hiVel= \"127\" rootNote= \"60\" path= \"a.wav\"  />");
}

TEST (PresetDocument, AnInstrumentsLineAddsWhatAppliesAfterTheSixAttributes)
{
    // The numbers are root note, low note, high note, low velocity and high velocity, so the root
    // comes first here but fifth in the written line.
    SampleEntry full { "a&b.wav", 60, 0, 127, 1, 127 };
    full.tuningCents = -20;
    // The largest unsigned 32-bit value: a loop end this high must be written without wrapping to
    // a negative number.
    full.loop = SampleLoop { 0, 4294967295 };
    full.seqPosition = 3;
    full.pan = -100;
    EXPECT_EQ (
        makeSampleLine (full),
        "<sample loNote= \"0\" hiNote= \"127\" loVel= \"1\" hiVel= \"127\" rootNote= \"60\" path= \"a&amp;b.wav\" tuning= \"-0.20\" loopStart= \"0\" loopEnd= \"4294967295\" loopEnabled= \"true\" seqPosition= \"3\" pan= \"-100\"  />");

    SampleEntry panned { "r.wav", 60, 60, 60, 1, 127 };
    panned.pan = 100;
    SampleEntry off { "o.wav", 60, 60, 60, 1, 127 };
    // A loop switched off explicitly writes loopEnabled as false with no start or end, whereas an
    // entry that says nothing about loops, like the panned one, gets no loop attribute.
    off.loopOff = true;
    EXPECT_EQ (makeSampleLine (off),
               "<sample loNote= \"60\" hiNote= \"60\" loVel= \"1\" hiVel= \"127\" rootNote= \"60\" path= \"o.wav\" "
               "loopEnabled= \"false\"  />");
    EXPECT_EQ (
        makeSampleLine (panned),
        "<sample loNote= \"60\" hiNote= \"60\" loVel= \"1\" hiVel= \"127\" rootNote= \"60\" path= \"r.wav\" pan= \"100\"  />");

    // Cents are written as hundredths with two decimals. Values between -99 and -1 are the
    // delicate ones: whole-number division of -20 by 100 gives 0 and would lose the minus sign.
    const std::pair<int, const char*> tunings[] = { { -20, "-0.20" },  { 5, "0.05" },   { -50, "-0.50" },
                                                    { -100, "-1.00" }, { 127, "1.27" }, { -128, "-1.28" },
                                                    { -1, "-0.01" } };

    for (auto& [cents, text] : tunings)
        EXPECT_EQ (formatTuning (cents), text) << cents;

    // A level and a start chosen come after the tuning, a level in dB to a tenth.
    SampleEntry chosen { "c.wav", 60, 60, 60, 1, 127 };
    chosen.tuningCents = 5;
    // -3.25 is exact in binary and so a true tie; the expected -3.3 shows that halves round away
    // from zero.
    chosen.volumeDecibels = -3.25;
    chosen.start = 4410;
    chosen.loop = SampleLoop { 5000, 9999 };
    EXPECT_EQ (makeSampleLine (chosen),
               "<sample loNote= \"60\" hiNote= \"60\" loVel= \"1\" hiVel= \"127\" rootNote= \"60\" path= \"c.wav\" "
               "tuning= \"0.05\" volume= \"-3.3dB\" start= \"4410\" loopStart= \"5000\" loopEnd= \"9999\" "
               "loopEnabled= \"true\"  />");

    // -0.04 rounds to zero and must not keep its minus sign, while -0.05 already reaches -0.1.
    // 23.96 carries into the whole number.
    const std::pair<double, const char*> levels[] = { { 0.0, "0.0dB" }, { -0.04, "0.0dB" },   { -0.05, "-0.1dB" },
                                                      { 2.0, "2.0dB" }, { -96.0, "-96.0dB" }, { 23.96, "24.0dB" } };

    for (auto& [decibels, text] : levels)
        EXPECT_EQ (formatVolume (decibels), text) << decibels;

    // Round robins make the group take its lines in turn, as many turns as the highest.
    std::vector<SampleEntry> takes { { "1.wav", 60, 0, 127, 1, 127 }, { "2.wav", 60, 0, 127, 1, 127 } };
    // Only positions are set, no seqLength, so the group's length of 2 has to come from the
    // highest position.
    takes[0].seqPosition = 1;
    takes[1].seqPosition = 2;
    EXPECT_EQ (buildPresetDocument (takes, "<groups>\n</groups>").text,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DecentSampler minVersion=\"1.0.0\">\n   "
               "<groups>\n"
                   + makeElement ("group",
                                  { makeAttribute ("seqMode", "round_robin"), makeAttribute ("seqLength", "2") },
                                  makeSampleLine (takes[0]) + "\n" + makeSampleLine (takes[1]))
                   + "\n</groups>\n</DecentSampler>\n");

    // Where the entries say how many takes their notes cycle through, a group for each number, in
    // its order, and the entries without turns in a group before them.
    std::vector<SampleEntry> cycles { { "k1.wav", 36, 36, 36, 1, 127 }, { "k2.wav", 36, 36, 36, 1, 127 },
                                      { "k3.wav", 36, 36, 36, 1, 127 }, { "h.wav", 42, 42, 42, 1, 127 },
                                      { "s1.wav", 38, 38, 38, 1, 127 }, { "s2.wav", 38, 38, 38, 1, 127 } };

    // Each tuple holds index, position and length. Index 3 is left out on purpose, so that entry
    // has no turns. The first element spells out std::tuple because the type of the bare braces
    // after it is deduced from it.
    for (auto [index, position, length] :
         { std::tuple { 0, 1, 3 }, { 1, 2, 3 }, { 2, 3, 3 }, { 4, 1, 2 }, { 5, 2, 2 } })
    {
        cycles[(size_t) index].seqPosition = position;
        cycles[(size_t) index].seqLength = length;
    }

    const auto cycle = [] (int length)
    {
        return juce::StringArray { makeAttribute ("seqMode", "round_robin"),
                                   makeAttribute ("seqLength", juce::String (length)) };
    };
    // The group of length 2 comes before that of length 3 although its samples stand later in the
    // list, so groups are ordered by length and not by first appearance. Each element ends in its
    // own line feed and gets another, which leaves a blank line after it.
    EXPECT_EQ (buildPresetDocument (cycles, "<groups>\n</groups>").text,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DecentSampler minVersion=\"1.0.0\">\n   "
               "<groups>\n"
                   + makeElement ("group", {}, makeSampleLine (cycles[3])) + "\n"
                   + makeElement ("group", cycle (2), makeSampleLine (cycles[4]) + "\n" + makeSampleLine (cycles[5]))
                   + "\n"
                   + makeElement ("group",
                                  cycle (3),
                                  makeSampleLine (cycles[0]) + "\n" + makeSampleLine (cycles[1]) + "\n"
                                      + makeSampleLine (cycles[2]))
                   + "\n</groups>\n</DecentSampler>\n");
}

TEST (PresetDocument, TemplateHasItsFixedShape)
{
    const juce::String text (presetTemplateText);
    EXPECT_EQ (text.length(), 2187);
    // As many bytes as characters means the template is pure ASCII.
    EXPECT_EQ (text.getNumBytesAsUTF8(), (size_t) 2187);
    EXPECT_FALSE (text.containsAnyOf ("\r\t"));
    EXPECT_FALSE (text.endsWithChar ('\n'));

    // Lengths leave out the line feeds: they add up to 2160, and the 27 feeds between 28 lines
    // make 2187. An edit to the template must change this table, the total above and the document
    // lengths in the tests below.
    const int expectedLengths[] = { 69,  21,  211, 84, 21, 215, 85, 21, 211, 83, 21, 209, 197, 21,
                                    213, 167, 21,  10, 7,  81,  0,  11, 11,  48, 66, 42,  12,  2 };
    const auto lines = linesOf (text);
    // Must stop the test on failure, since the loop indexes a table of exactly 28 lengths.
    ASSERT_EQ (lines.size(), 28);

    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ (lines[i].length(), expectedLengths[i]) << "template line " << i + 1;

    EXPECT_EQ (lines[21], "  </groups>");
    EXPECT_EQ (lines[27], "  ");
}

TEST (PresetDocument, TwoSamplesGiveTheReferenceDocument)
{
    const auto text = buildFor ({ "a.wav", "b.wav" }, 60);
    EXPECT_EQ (text, withLineFeeds (readFixture ("two-samples.dspreset")));
    // The template's 2187 characters, 95 for the XML header, root tags and first indent, and 204
    // for the group with its two 90-character sample lines.
    EXPECT_EQ (text.length(), 2486);

    const auto lines = linesOf (text);
    ASSERT_EQ (lines.size(), 37); // 36 lines, each ending in a line feed
    EXPECT_EQ (lines[36], "");
    EXPECT_EQ (lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ (lines[1], "<DecentSampler minVersion=\"1.0.0\">");
    EXPECT_TRUE (lines[2].startsWith ("   <ui width=\"812\""));
    EXPECT_EQ (lines[22], "");
    // The group is inserted directly before the groups end tag, after that line's two spaces. The
    // indent thus ends up in front of the group, and the end tag itself moves to the margin.
    EXPECT_EQ (lines[23], "  <group >");
    EXPECT_EQ (
        lines[24],
        "   <sample loNote= \"60\" hiNote= \"60\" loVel= \"1\" hiVel= \"127\" rootNote= \"60\" path= \"a.wav\"  />");
    EXPECT_EQ (
        lines[25],
        "<sample loNote= \"61\" hiNote= \"61\" loVel= \"1\" hiVel= \"127\" rootNote= \"61\" path= \"b.wav\"  />");
    EXPECT_EQ (lines[26], "</group>");
    EXPECT_EQ (lines[27], "");
    EXPECT_EQ (lines[28], "</groups>");
    EXPECT_EQ (lines[33], "  </effects>");
    EXPECT_EQ (lines[34], "  ");
    EXPECT_EQ (lines[35], "</DecentSampler>");
}

TEST (PresetDocument, OneSampleHasNoLineFeedBetweenEntries)
{
    // Full paths go in, but only the file name may reach the path attribute, as the comparison
    // with a bare name below shows.
    const auto document = buildPresetDocument (
        juce::StringArray (juce::File::getCurrentWorkingDirectory().getChildFile ("only.wav").getFullPathName()),
        60,
        presetTemplateText);
    EXPECT_EQ (document.numEntries, 1);

    const auto lines = linesOf (document.text);
    ASSERT_EQ (lines.size(), 36); // 35 lines
    EXPECT_EQ (lines[24], "   " + makeSampleLine (SampleEntry::onKey ("only.wav", 60)));
    EXPECT_EQ (lines[25], "</group>");
}

TEST (PresetDocument, NoSamplesGiveAnEmptyGroup)
{
    const auto document = buildPresetDocument (juce::StringArray(), 60, presetTemplateText);
    EXPECT_EQ (document.numEntries, 0);
    EXPECT_EQ (document.text, withLineFeeds (readFixture ("no-samples.dspreset")));
    // The same 2187 and 95 as with two samples, plus 10 for the self-closing group with its line
    // feed and 1 for the feed after it.
    EXPECT_EQ (document.text.length(), 2293);

    const auto lines = linesOf (document.text);
    ASSERT_EQ (lines.size(), 34); // 33 lines
    EXPECT_EQ (lines[23], "  <group />");
    EXPECT_EQ (lines[24], "");
    EXPECT_EQ (lines[25], "</groups>");
}

TEST (PresetDocument, OnlyTheFirstGroupsEndTagTakesTheGroup)
{
    // The search is case-sensitive, so the upper-case tag is passed over, and the second matching
    // end tag stays untouched.
    EXPECT_EQ (buildPresetDocument (juce::StringArray ("a.wav"), 1, "<groups>\n</GROUPS>\n</groups>\n</groups>").text,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DecentSampler minVersion=\"1.0.0\">\n   "
               "<groups>\n</GROUPS>\n<group >\n   "
                   + makeSampleLine (SampleEntry::onKey ("a.wav", 1))
                   + "\n</group>\n\n</groups>\n</groups>"
                     "\n</DecentSampler>\n");

    // Without a groups end tag the template is still wrapped, but the sample appears nowhere in
    // the text.
    EXPECT_EQ (
        buildPresetDocument (juce::StringArray ("a.wav"), 1, "<nothing/>").text,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DecentSampler minVersion=\"1.0.0\">\n   <nothing/>\n</DecentSampler>\n");
}

TEST (PresetDocument, NotesRunUpFromTheStartNoteAndStopAt127)
{
    struct Case
    {
        int numFiles, startNote;
        std::vector<int> expectedNotes;
    };

    // One note per file, and files that would pass 127 are dropped: ten files from 120 give eight
    // entries, 120 to 127. A start of 128 leaves none.
    const Case cases[] = {
        { 3, 0, { 0, 1, 2 } },
        { 3, 125, { 125, 126, 127 } },
        { 10, 120, { 120, 121, 122, 123, 124, 125, 126, 127 } },
        { 3, 127, { 127 } },
        { 3, 128, {} },
        { 0, 60, {} },
    };

    for (auto& c : cases)
    {
        juce::StringArray names;

        for (int i = 0; i < c.numFiles; ++i)
            names.add (
                juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (i) + ".wav").getFullPathName());

        const auto entries = assignNotes (names, c.startNote);
        // Guards the indexing below, which runs over both lists with one counter.
        ASSERT_EQ (entries.size(), c.expectedNotes.size()) << c.numFiles << " files from " << c.startNote;

        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ (entries[i].rootNote, c.expectedNotes[i]);
            EXPECT_EQ (entries[i].fileName, juce::String ((int) i) + ".wav");
        }
    }

    EXPECT_TRUE (buildFor ({ "a.wav" }, 0)
                     .contains ("<sample loNote= \"0\" hiNote= \"0\" loVel= \"1\" hiVel= \"127\" rootNote= \"0\" "));
    EXPECT_TRUE (buildFor ({ "a.wav", "b.wav", "c.wav" }, 125).contains ("rootNote= \"127\" path= \"c.wav\""));
}

TEST (PresetDocument, FrameworkParserReadsBackTreeAndNames)
{
    // These names survive only if escaping and parsing cancel out exactly. The one with tab, line
    // feed and carriage return would come back with spaces if they were written literally.
    const juce::StringArray names { "a&b.wav",
                                    "<lt>.wav",
                                    "say \"hi\".wav",
                                    "it's.wav",
                                    " spaced .wav",
                                    "tab\tline\nreturn\r.wav",
                                    juce::String (
                                        juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.wav")) };

    // The root owns the whole tree, so the plain pointers taken from it below are valid only while
    // it lives. A document that isn't well formed gives null, which the next check catches.
    auto root = juce::XmlDocument::parse (buildFor (names, 10));
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("DecentSampler"));
    EXPECT_EQ (root->getStringAttribute ("minVersion"), "1.0.0");

    juce::StringArray childTags;

    for (auto* child : root->getChildIterator())
        childTags.add (child->getTagName());

    EXPECT_EQ (childTags, juce::StringArray ({ "ui", "groups", "effects" }));

    auto* ui = root->getChildByName ("ui");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getIntAttribute ("width"), 812);
    auto* tab = ui->getChildByName ("tab");
    ASSERT_NE (tab, nullptr);
    EXPECT_EQ (tab->getNumChildElements(), 5);
    EXPECT_EQ (tab->getChildElement (3)->getChildByName ("binding")->getStringAttribute ("translationTable"),
               "0,33;0.3,150;0.4,450;0.5,1100;0.7,4100;0.9,11000;1.0001,22000");

    auto* groups = root->getChildByName ("groups");
    ASSERT_NE (groups, nullptr);
    EXPECT_EQ (groups->getStringAttribute ("volume"), "-3dB");
    auto* group = groups->getChildByName ("group");
    ASSERT_NE (group, nullptr);
    // Must hold before the loop fetches children by index.
    ASSERT_EQ (group->getNumChildElements(), names.size());

    for (int i = 0; i < names.size(); ++i)
    {
        auto* sample = group->getChildElement (i);
        EXPECT_TRUE (sample->hasTagName ("sample"));
        EXPECT_EQ (sample->getStringAttribute ("path"), names[i]);

        // Notes start at 10 and follow the order of the names, so the seventh sample sits on 16.
        for (auto* attribute : { "loNote", "hiNote", "rootNote" })
            EXPECT_EQ (sample->getIntAttribute (attribute), 10 + i);

        EXPECT_EQ (sample->getIntAttribute ("loVel"), 1);
        EXPECT_EQ (sample->getIntAttribute ("hiVel"), 127);
    }

    auto* effects = root->getChildByName ("effects");
    ASSERT_NE (effects, nullptr);
    EXPECT_EQ (effects->getNumChildElements(), 3);
    EXPECT_EQ (effects->getChildElement (2)->getStringAttribute ("type"), "reverb");
}
