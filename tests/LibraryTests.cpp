// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchProcess.h"
#include "SampleFileBytes.h"
#include "TestHelpers.h"
#include "library/LibraryPackage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;

namespace
{
    /** What Python's zip reader, a second reader beside the framework's, makes of a library. */
    struct LibraryCheck
    {
        int status = -1;
        std::string name, version, cover;
        std::vector<std::string> entries;
        std::string problems; ///< one line each
    };

    LibraryCheck checkLibrary (const juce::File& library)
    {
        LibraryCheck check;
        ProcessLaunch launch ({ "python3", SORVANE_CHECK_LIBRARY, library.getFullPathName().toStdString() });
        launch.output = ProcessLaunch::Stream::kept;
        launch.errors = ProcessLaunch::Stream::intoOutput;
        RunningProcess python (launch);

        if (! python.hasStarted())
        {
            check.problems = "python3 could not be started";
            return check;
        }

        check.status = python.waitForExit();
        const auto output = python.getOutput();
        juce::StringArray lines;
        lines.addLines (juce::String::fromUTF8 (output.data(), (int) output.size()));

        for (auto& line : lines)
        {
            if (line.startsWith ("name "))
                check.name = line.substring (5).toStdString();
            else if (line.startsWith ("version "))
                check.version = line.substring (8).toStdString();
            else if (line.startsWith ("cover "))
                check.cover = line.substring (6).toStdString();
            else if (line.startsWith ("problem") || check.status != 0)
                check.problems += line.toStdString() + "\n";
            else if (line.isNotEmpty())
                check.entries.push_back (line.toStdString());
        }

        return check;
    }

    // A sample with bytes of its own, so that an entry that holds another file's is seen.
    void createSample (const juce::File& file, int numBytes)
    {
        juce::MemoryBlock bytes ((size_t) numBytes);

        // Byte i is i * 7 plus the file name's hash, cut to 8 bits. The pattern repeats after 256
        // bytes, and another name gives another one unless the two hashes agree in their low 8
        // bits.
        for (int i = 0; i < numBytes; ++i)
            static_cast<char*> (bytes.getData())[i] = (char) (i * 7 + file.getFileName().hashCode());

        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // An image's first bytes, as its format begins, and a tail of its own; nothing reads further.
    const std::string pngBytes = std::string ("\x89PNG\r\n\x1a\n", 8) + "png's own";
    const std::string jpegBytes = "\xff\xd8\xff\xe0jpeg's own";

    void createFile (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    // The bytes of one entry, read back by the framework's own reader.
    std::string readEntry (const juce::File& library, const juce::String& name)
    {
        juce::ZipFile zip (library);
        const auto* entry = zip.getEntry (name);

        // A missing entry comes back as a text that names it, so the comparison in the test fails
        // with that name in view and the null pointer is not followed.
        if (entry == nullptr)
            return "<no entry " + name.toStdString() + ">";

        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (*entry));
        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock (bytes);
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
} // namespace

// A library holds each preset made and exactly the samples its lines name, under the folders'
// paths from where the folders given meet, readable by a second zip reader, and the same bytes
// on every run in every time zone.
namespace
{
    juce::String wordsOf (const std::optional<LibraryInfoRefusal>& refusal)
    {
        return refusal.has_value() ? describeLibraryInfoRefusal (*refusal) : juce::String();
    }

    std::optional<LibraryInfoRefusal::Kind> kindOf (const std::optional<LibraryInfoRefusal>& refusal)
    {
        return refusal.has_value() ? std::optional (refusal->kind) : std::nullopt;
    }
} // namespace

TEST (Library, HoldsEveryPresetWithExactlyTheSamplesItsLinesName)
{
    ScopedTempFolder temp;
    const auto top = temp.makeFolder ("Library");
    const auto piano = top.getChildFile ("Piano");
    const auto strings = top.getChildFile (juce::CharPointer_UTF8 ("Cordes \xc3\xa9t\xc3\xa9 & <co>"));
    ASSERT_TRUE (piano.createDirectory() && strings.createDirectory());

    // Three samples where two notes are left from the start note: c.wav has no line.
    for (auto& name : { "c.wav", "a.wav", "b.wav" })
        createSample (piano.getChildFile (name), 3000 + (int) std::strlen (name));

    createSample (strings.getChildFile (juce::CharPointer_UTF8 ("pizz \xe2\x99\xaf.aif")), 70000);
    createFiles (piano, { "notes.txt" });

    const auto library = temp.get().getChildFile ("Out.dslibrary");
    const auto run = runBatchProcess ({ "--recursive",
                                        "--start-note=126",
                                        "--library=Out.dslibrary",
                                        "--library-name=Tom & \"Jerry\" <1>",
                                        "Library" },
                                      temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, "");
    EXPECT_NE (run.out.find (path (library) + ": library of 2 presets, 6 files\n"), std::string::npos) << run.out;

    const auto check = checkLibrary (library);
    EXPECT_EQ (check.status, 0) << check.problems;
    EXPECT_EQ (check.name, "Tom & \"Jerry\" <1>");
    EXPECT_EQ (check.version, "1.0.0");
    EXPECT_EQ (check.cover, "None");
    const auto stringsName = "Library/" + strings.getFileName().toStdString() + "/";
    const std::vector<std::string> expected {
        "DSLibraryInfo.xml",
        stringsName + strings.getFileName().toStdString() + ".dspreset",
        stringsName + juce::String (juce::CharPointer_UTF8 ("pizz \xe2\x99\xaf.aif")).toStdString(),
        "Library/Piano/Piano.dspreset",
        "Library/Piano/a.wav",
        "Library/Piano/b.wav"
    };
    EXPECT_EQ (check.entries, expected);

    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_EQ (
            readEntry (library, expected[i]),
            readBytes (temp.get().getChildFile (juce::String::fromUTF8 (expected[i].data(), (int) expected[i].size()))))
            << expected[i];

    // The same folders again, in a time zone far from the first, give the same bytes.
    const auto again = temp.makeFolder ("Again");
    const auto secondRun = runBatchProcess ({ "--recursive",
                                              "--start-note=126",
                                              "--library=Again/Out.dslibrary",
                                              "--library-name=Tom & \"Jerry\" <1>",
                                              "Library" },
                                            temp.get(),
                                            false,
                                            { "TZ=Pacific/Kiritimati" });
    ASSERT_EQ (secondRun.status, 0) << secondRun.err;
    EXPECT_EQ (readBytes (again.getChildFile ("Out.dslibrary")), readBytes (library));

    // One folder goes in under its own name, and the library is named after its file.
    const auto single =
        runBatchProcess ({ "--start-note=126", "--library=Again/Keys.dslibrary", "Library/Piano" }, temp.get());
    ASSERT_EQ (single.status, 0) << single.err;
    const auto singleCheck = checkLibrary (again.getChildFile ("Keys.dslibrary"));
    EXPECT_EQ (singleCheck.status, 0) << singleCheck.problems;
    EXPECT_EQ (singleCheck.name, "Keys");
    EXPECT_EQ (
        singleCheck.entries,
        (std::vector<std::string> { "DSLibraryInfo.xml", "Piano/Piano.dspreset", "Piano/a.wav", "Piano/b.wav" }));
}

// A mapped preset's FLAC samples go into the library with it, as its WAV samples do.
TEST (Library, CarriesTheFlacSamplesOfMappedPresets)
{
    using namespace SampleFileBytes;
    ScopedTempFolder temp;
    const auto bells = temp.makeFolder ("Bells");
    const std::pair<const char*, std::string> samples[] = {
        { "low.flac", flacKeeping ({ wavSamplerChunk (48) }) },
        { "mid.wav", wavWithNote (60) },
        { "high.FLAC", flacKeeping ({ wavSamplerChunk (72) }) },
    };

    for (auto& [name, bytes] : samples)
        ASSERT_TRUE (bells.getChildFile (name).replaceWithData (bytes.data(), bytes.size()));

    const auto library = temp.get().getChildFile ("Bells.dslibrary");
    const auto run = runBatchProcess ({ "--map=files", "--library=Bells.dslibrary", "Bells" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    const auto check = checkLibrary (library);
    EXPECT_EQ (check.status, 0) << check.problems;
    EXPECT_EQ (
        check.entries,
        (std::vector<std::string> {
            "DSLibraryInfo.xml", "Bells/Bells.dspreset", "Bells/low.flac", "Bells/mid.wav", "Bells/high.FLAC" }));

    for (auto& [name, bytes] : samples)
        EXPECT_EQ (readEntry (library, juce::String ("Bells/") + name), bytes) << name;
}

// A folder that cannot be written to costs the run its exit status of 0 but not the library, which
// is still written with the folder that did get a preset. Later runs try a dry run and a run in
// which no folder gets one.
TEST (Library, AFolderWithoutItsPresetIsLeftOutAndNamed)
{
    ScopedTempFolder temp;
    const auto good = temp.makeFolder ("Good");
    const auto readOnly = temp.makeFolder ("ReadOnly");
    const auto empty = temp.makeFolder ("Empty");
    createFiles (good, { "a.wav" });
    createFiles (readOnly, { "b.wav" });
    // The mode lets everyone read and enter the folder but not write in it, and is set after b.wav
    // is in place, since an ordinary user could add no file afterwards.
    ASSERT_EQ (::chmod (path (readOnly).c_str(), 0555), 0);

    // Giving a folder to another user needs root's rights; without them the call fails and the
    // folder stays with the user who made it, so the result is ignored. ReadOnly is not in the
    // list and keeps its owner.
    for (auto& folder : { temp.get(), good, empty })
        [[maybe_unused]] const auto ignored = ::chown (path (folder).c_str(), 65534, 65534);

    const auto library = temp.get().getChildFile ("Both.dslibrary");
    const auto run = runBatchProcess ({ "--library=Both.dslibrary", "Good", "ReadOnly" }, temp.get(), true);
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.err,
               "sorvane-batch: " + path (readOnly) + ": cannot write "
                   + path (readOnly.getChildFile ("ReadOnly.dspreset")) + ": Permission denied\n"
                   + "sorvane-batch: " + path (readOnly) + ": left out of Both.dslibrary, as it got no preset\n");
    const auto check = checkLibrary (library);
    EXPECT_EQ (check.status, 0) << check.problems;
    EXPECT_EQ (check.entries, (std::vector<std::string> { "DSLibraryInfo.xml", "Good/Good.dspreset", "Good/a.wav" }));

    // A dry run lists what the library would hold and writes nothing.
    const auto before = snapshot (temp.get());
    const auto dry = runBatchProcess ({ "--dry-run", "--library=Dry.dslibrary", "Good" }, temp.get(), true);
    EXPECT_EQ (dry.status, 0) << dry.err;
    EXPECT_EQ (dry.out,
               path (good.getChildFile ("Good.dspreset")) + ": 1 sample\n  60 a.wav\n"
                   + path (temp.get().getChildFile ("Dry.dslibrary"))
                   + ": library of 1 preset, 3 files\n  DSLibraryInfo.xml\n  Good/Good.dspreset\n  Good/a.wav\n");
    EXPECT_EQ (snapshot (temp.get()), before);

    // Without a single preset there is no library.
    const auto none = runBatchProcess ({ "--library=None.dslibrary", "Empty" }, temp.get(), true);
    EXPECT_EQ (none.status, 1);
    EXPECT_EQ (none.err,
               "sorvane-batch: " + path (empty) + ": no WAV or AIFF files\n"
                   + "sorvane-batch: " + path (temp.get().getChildFile ("None.dslibrary"))
                   + ": no folder got its preset, so the library was not written\n");
    EXPECT_FALSE (temp.get().getChildFile ("None.dslibrary").exists());
}

// Every read of the samples and every call on the library's folder fails in turn: the old
// library stays whole, nothing is left beside it, and the message gives the system's reason.
TEST (Library, AFailedReadOrWriteLeavesTheOldLibraryWhole)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    const auto out = temp.makeFolder ("Out");

    for (auto& name : { "a.wav", "b.wav", "c.wav" })
        createSample (piano.getChildFile (name), 100000);

    const auto library = out.getChildFile ("Piano.dslibrary");
    const std::string oldBytes = "old library";
    const std::vector<std::string> arguments { "--library=Out/Piano.dslibrary", "Piano" };

    // Clears whatever the last run left and puts the old library back. It must come before each
    // run, or a leftover or a new library from one fault would be blamed on the next.
    const auto restore = [&]
    {
        for (auto& name : listFolder (out))
            out.getChildFile (name).deleteFile();

        ASSERT_TRUE (library.replaceWithData (oldBytes.data(), oldBytes.size()));
    };

    restore();
    FaultLog sampleCalls, libraryCalls;
    // Two runs without a fault record the calls to be failed later: first those on the samples'
    // folder, then those on the library's. Each starts from the same restored state as the faulty
    // runs, so that the recorded calls match the ones those runs make up to their fault.
    ASSERT_EQ (runWithFaults (arguments, temp.get(), piano, "", &sampleCalls).status, 0);
    restore();
    ASSERT_EQ (runWithFaults (arguments, temp.get(), out, "", &libraryCalls).status, 0);
    const auto cleanBytes = readBytes (library);
    // Stops the test if the log holds too few reads, as the loop over them could otherwise pass
    // without failing anything.
    ASSERT_GE (sampleCalls.counts["read"], 4) << "the preset and three samples are read";
    int numFaults = 0;

    // A fault the writer need not heed (the check that the name is not a folder's, the close of
    // the folder after its sync) may end in the clean library.
    const auto expectPromiseHeld = [&] (const ProcessResult& run, const std::string& faults, const std::string& reason)
    {
        ++numFaults;
        const auto bytes = readBytes (library);
        auto left = listFolder (out);
        left.removeString (library.getFileName());
        EXPECT_TRUE (left.isEmpty()) << faults << ": " << left.joinIntoString (", ") << " was left beside the library";

        if (run.status == 0)
        {
            EXPECT_EQ (bytes, cleanBytes) << faults << ": exit 0, but the library is not what a clean run writes";
            return;
        }

        EXPECT_EQ (run.status, 1) << faults;
        // After a failed run only two states are accepted: the old bytes, or the complete new ones
        // with a message that says so. A mixed or shortened file matches neither.
        EXPECT_TRUE (bytes == oldBytes
                     || (bytes == cleanBytes && run.err.find ("the new library is in place") != std::string::npos))
            << faults << ": " << run.err;
        EXPECT_NE (run.err.find ("sorvane-batch: " + path (library) + ": cannot write the library: "),
                   std::string::npos)
            << faults << ": " << run.err;
        EXPECT_NE (run.err.find (reason), std::string::npos) << faults << ": " << run.err;
    };

    // Faults are counted from 1: read:1:EIO fails the first read, and the last round fails the
    // last one recorded.
    for (int i = 1; i <= sampleCalls.counts["read"]; ++i)
    {
        restore();
        const auto faults = "read:" + std::to_string (i) + ":EIO";
        const auto run = runWithFaults (arguments, temp.get(), piano, faults);
        EXPECT_EQ (run.status, 1) << faults << ": a sample that cannot be read is no part of a library";
        expectPromiseHeld (run, faults, "cannot read " + path (piano) + "/");
    }

    // Each recorded call is failed twice, so with 4 reads and 10 calls on the library's folder
    // numFaults would end at 4 + 2 * 10 = 24.
    for (auto& call : libraryCalls.calls)
    {
        for (auto* fault : { "EIO", "ENOSPC" })
        {
            restore();
            const auto faults = call + ":" + fault;
            // The reason is the system's text for the error. Wrapping one side in std::string
            // compares the characters; two plain pointers would be compared by address.
            expectPromiseHeld (runWithFaults (arguments, temp.get(), out, faults),
                               faults,
                               fault == std::string ("EIO") ? "Input/output error" : "No space left on device");
        }
    }

    std::cout << "library faults: " << numFaults << " injected, on " << sampleCalls.counts["read"]
              << " reads of the samples and " << libraryCalls.calls.size() << " calls on the library's folder\n";
}

// sorvane-batch's information keeps the bytes its libraries have always had; a version and a
// cover given go into the attributes Decent Sampler reads, the cover under the name it has inside
// the library, whatever its file is called.
TEST (Library, InformationGivesItsVersionAndNamesItsCoverOnlyWhereThereIsOne)
{
    EXPECT_EQ (makeLibraryInfo ({ "Tom & \"Jerry\" <1>", defaultLibraryVersion, {} }),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DecentSamplerLibraryInfo name=\"Tom &amp; "
               "&quot;Jerry&quot; &lt;1&gt;\" version=\"1.0.0\"/>\r\n");

    ScopedTempFolder temp;
    const auto png = temp.get().getChildFile ("Front cover.PNG");
    const auto jpeg = temp.get().getChildFile (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9.jpeg"));
    createFile (png, pngBytes);
    createFile (jpeg, jpegBytes);

    const struct
    {
        LibraryInfo info;
        const char* cover; ///< the coverArt attribute, empty for none
    } cases[] = {
        { { "Keys", "2.10.0", {} }, "" },
        { { "Keys", "0.0.1", png }, "CoverArt.png" },
        { { "Keys", "1.0.0", jpeg }, "CoverArt.jpg" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (wordsOf (checkLibraryInfo (c.info)), "");
        const auto text = makeLibraryInfo (c.info);
        const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        ASSERT_NE (xml, nullptr) << text;
        EXPECT_EQ (xml->getTagName(), "DecentSamplerLibraryInfo");
        EXPECT_EQ (xml->getStringAttribute ("version"), c.info.version) << text;
        EXPECT_EQ (xml->getNumAttributes(), *c.cover == 0 ? 2 : 3) << text;
        EXPECT_EQ (xml->getStringAttribute ("coverArt"), juce::String (c.cover)) << text;
    }
}

// The cover goes in once, beside the information, read from its file as the samples are, even
// where it lies in one of the folders; a cover gone by the time the library is written leaves the
// old library whole and says why.
TEST (Library, HoldsItsCoverOnceBesideItsInformation)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    const auto preset = piano.getChildFile ("Piano.dspreset");
    createFile (preset, readFixture ("two-samples.dspreset"));
    createSample (piano.getChildFile ("a.wav"), 3000);
    createSample (piano.getChildFile ("b.wav"), 4000);
    const auto cover = piano.getChildFile ("art.jpg");
    createFile (cover, jpegBytes);

    const std::vector<LibraryFolder> folders { { piano, preset, { "a.wav", "b.wav" } } };
    const LibraryInfo info { "Piano", "1.2.0", cover };
    ASSERT_EQ (wordsOf (checkLibraryInfo (info)), "");

    const auto library = temp.get().getChildFile ("Piano.dslibrary");
    const auto written = writeLibrary (library, listLibraryEntries (info, folders, temp.get()));
    ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();

    const auto check = checkLibrary (library);
    EXPECT_EQ (check.status, 0) << check.problems;
    EXPECT_EQ (check.version, "1.2.0");
    EXPECT_EQ (check.cover, "CoverArt.jpg");
    EXPECT_EQ (check.entries,
               (std::vector<std::string> {
                   "DSLibraryInfo.xml", "CoverArt.jpg", "Piano/Piano.dspreset", "Piano/a.wav", "Piano/b.wav" }));
    EXPECT_EQ (readEntry (library, "CoverArt.jpg"), jpegBytes);

    // Listed before the write, gone before it reads.
    const auto entries = listLibraryEntries (info, folders, temp.get());
    const auto oldBytes = readBytes (library);
    ASSERT_TRUE (cover.deleteFile());
    const auto failed = writeLibrary (library, entries);
    EXPECT_EQ (failed.getErrorMessage(), "cannot read " + cover.getFullPathName() + ": No such file or directory");
    EXPECT_EQ (readBytes (library), oldBytes);
    EXPECT_EQ (listFolder (temp.get()), juce::StringArray ({ "Piano", "Piano.dslibrary" }));
}

// What cannot go into a library's information is refused with the reason, before anything is
// written: a version that is not major.minor.patch lands in an attribute Decent Sampler reads as
// one, and a cover must be the PNG or JPEG its name says.
TEST (Library, RefusesAVersionOrACoverItCannotGive)
{
    ScopedTempFolder temp;
    const auto file = [&temp] (const char* name) { return temp.get().getChildFile (name); };
    createFile (file ("art.gif"), pngBytes);
    createFile (file ("jpeg inside.png"), jpegBytes);
    createFile (file ("short.jpg"), jpegBytes.substr (0, 2));
    ASSERT_TRUE (file ("empty.png").create());
    ASSERT_TRUE (file ("Folder.png").createDirectory());

    const auto versionRefused = [] (const juce::String& version)
    { return "invalid version '" + version + "': expected three whole numbers parted by dots, as 1.2.0"; };

    for (const auto* version : { "",
                                 "1",
                                 "1.0",
                                 "1.0.0.0",
                                 "v1.0.0",
                                 "1..0",
                                 ".1.0",
                                 "1.0.",
                                 "1.0.0 ",
                                 " 1.0.0",
                                 "1.0.0\"/><x a=\"",
                                 "1.-1.0",
                                 "1.0.0\n" })
    {
        EXPECT_EQ (wordsOf (checkLibraryInfo ({ "Keys", version, {} })), versionRefused (version));
        EXPECT_EQ (kindOf (checkLibraryInfo ({ "Keys", version, {} })), LibraryInfoRefusal::Kind::version);
    }

    // Digits of other scripts are no version Decent Sampler reads.
    const auto arabic = juce::String (juce::CharPointer_UTF8 ("\xd9\xa1.\xd9\xa0.\xd9\xa0"));
    EXPECT_EQ (wordsOf (checkLibraryInfo ({ "Keys", arabic, {} })), versionRefused (arabic));

    const auto coverRefused = [] (const juce::File& cover, const juce::String& reason)
    { return "invalid cover image '" + cover.getFullPathName() + "': " + reason; };

    using Kind = LibraryInfoRefusal::Kind;
    const struct
    {
        juce::File cover;
        Kind kind;
        juce::String reason;
    } covers[] = {
        { file ("art.gif"),
          Kind::coverNotNamedAsImage,
          coverRefused (file ("art.gif"), "expected a PNG or JPEG file, named .png, .jpg or .jpeg") },
        { file ("Folder.png"),
          Kind::coverIsFolder,
          coverRefused (file ("Folder.png"), "expected a PNG or JPEG file, not a folder") },
        { file ("jpeg inside.png"),
          Kind::coverNotWhatItsNameSays,
          coverRefused (file ("jpeg inside.png"), "it is named as a PNG image but does not hold one") },
        { file ("short.jpg"),
          Kind::coverNotWhatItsNameSays,
          coverRefused (file ("short.jpg"), "it is named as a JPEG image but does not hold one") },
        { file ("empty.png"),
          Kind::coverNotWhatItsNameSays,
          coverRefused (file ("empty.png"), "it is named as a PNG image but does not hold one") },
        { file ("gone.png"),
          Kind::coverUnreadable,
          "cannot read " + file ("gone.png").getFullPathName() + ": No such file or directory" },
    };

    for (auto& c : covers)
    {
        EXPECT_EQ (wordsOf (checkLibraryInfo ({ "Keys", "1.0.0", c.cover })), c.reason);
        EXPECT_EQ (kindOf (checkLibraryInfo ({ "Keys", "1.0.0", c.cover })), c.kind) << c.reason;
    }

    // The version is checked first, so a musician sees one reason at a time.
    EXPECT_EQ (wordsOf (checkLibraryInfo ({ "Keys", "1.0", file ("art.gif") })), versionRefused ("1.0"));
}
