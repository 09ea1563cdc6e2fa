#include "TestHelpers.h"

#include "preset/PresetFileCreation.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    struct ProcessResult
    {
        int status = -1;
        std::string out, err;
    };

    /** Runs the real sorvane-batch in a folder, without any display in its environment, and
        as the unprivileged user nobody when asked to and running as root.
    */
    ProcessResult runBatchProcess (const std::vector<std::string>& arguments, const juce::File& workingFolder, bool asNobody = false)
    {
        ScopedTempFolder outputs;
        const auto outPath = outputs.get().getChildFile ("out").getFullPathName().toStdString();
        const auto errPath = outputs.get().getChildFile ("err").getFullPathName().toStdString();

        std::vector<std::string> environment;

        for (auto** variable = environ; *variable != nullptr; ++variable)
        {
            const std::string entry (*variable);

            if (entry.rfind ("DISPLAY=", 0) != 0 && entry.rfind ("WAYLAND_DISPLAY=", 0) != 0 && entry.rfind ("XAUTHORITY=", 0) != 0)
                environment.push_back (entry);
        }

        std::vector<std::string> argumentStrings { SORVANE_BATCH_PROGRAM };
        argumentStrings.insert (argumentStrings.end(), arguments.begin(), arguments.end());

        const auto toPointers = [] (std::vector<std::string>& strings)
        {
            std::vector<char*> pointers;

            for (auto& s : strings)
                pointers.push_back (s.data());

            pointers.push_back (nullptr);
            return pointers;
        };

        auto argv = toPointers (argumentStrings);
        auto envp = toPointers (environment);
        const auto folder = workingFolder.getFullPathName().toStdString();

        const auto pid = ::fork();

        if (pid == 0)
        {
            const auto out = ::open (outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const auto err = ::open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const bool dropped = ! asNobody || ::geteuid() != 0 || (::setgid (65534) == 0 && ::setuid (65534) == 0);

            if (out < 0 || err < 0 || ! dropped || ::dup2 (out, 1) < 0 || ::dup2 (err, 2) < 0 || ::chdir (folder.c_str()) != 0)
                ::_exit (127);

            ::execve (argv[0], argv.data(), envp.data());
            ::_exit (127);
        }

        ProcessResult result;
        int status = 0;

        if (pid > 0 && ::waitpid (pid, &status, 0) == pid && WIFEXITED (status))
            result.status = WEXITSTATUS (status);

        result.out = readBytes (juce::File (outPath));
        result.err = readBytes (juce::File (errPath));
        return result;
    }

    std::string path (const juce::File& file)
    {
        return file.getFullPathName().toStdString();
    }

    /** Every file and folder below a folder with its bytes, to show that nothing changed. */
    std::map<std::string, std::string> snapshot (const juce::File& folder)
    {
        std::map<std::string, std::string> files;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, juce::File::FollowSymlinks::no))
            files[path (entry.getFile())] = entry.isDirectory() ? "<folder>" : readBytes (entry.getFile());

        return files;
    }
} // namespace

TEST (Batch, WritesTheBytesTheWindowWrites)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    createFiles (piano, { "b.wav", "a.wav" });

    auto run = runBatchProcess ({ "Piano" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, path (piano) + "/Piano.dspreset: 2 samples\n");
    EXPECT_EQ (run.err, "");
    EXPECT_EQ (readBytes (piano.getChildFile ("Piano.dspreset")), readFixture ("two-samples.dspreset"));

    // A folder with names that need escaping, files and folders that are not samples, and more
    // files than notes, written once through the window's generation and once by the companion.
    juce::StringArray names { "a&b.wav", "quote\".WAV", "<lt>.aif", juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9.aiff"), "tab\there.wav", "._hidden.wav", " lead.wav", "x.mp3", "x.wave" };

    for (int i = 0; i < 130; ++i)
        names.add ("n" + juce::String (i) + ".wav");

    const auto byWindow = temp.makeFolder ("window").getChildFile ("Kit");
    const auto byBatch = temp.makeFolder ("batch").getChildFile ("Kit");

    for (auto& folder : { byWindow, byBatch })
    {
        folder.createDirectory();
        createFiles (folder, names);
        folder.getChildFile ("dir.wav").createDirectory();
    }

    ASSERT_EQ (createPresetFile (byWindow, 0, presetTemplateText).outcome, GenerationResult::Outcome::written);
    run = runBatchProcess ({ "--start-note", "0", path (byBatch) }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, path (byBatch) + "/Kit.dspreset: 128 samples\n");

    const auto expected = readBytes (byWindow.getChildFile ("Kit.dspreset"));
    EXPECT_GT (expected.size(), (size_t) 2522);
    EXPECT_EQ (readBytes (byBatch.getChildFile ("Kit.dspreset")), expected);
}

TEST (Batch, OneFolderFailingNeverStopsTheOthersNorLosesAPreset)
{
    ScopedTempFolder temp;
    const auto first = temp.makeFolder ("First");
    const auto readOnly = temp.makeFolder ("ReadOnly");
    const auto empty = temp.makeFolder ("Empty");
    const auto last = temp.makeFolder ("Last");
    const auto missing = temp.get().getChildFile ("Missing");

    for (auto& folder : { first, readOnly, last })
        createFiles (folder, { "a.wav" });

    createFiles (empty, { "notes.txt" });
    const auto oldPreset = readOnly.getChildFile ("ReadOnly.dspreset");
    ASSERT_TRUE (oldPreset.replaceWithText ("old preset\n"));
    ASSERT_EQ (::chmod (path (readOnly).c_str(), 0555), 0);

    // The others belong to the user the companion runs as.
    for (auto& folder : { first, empty, last })
        [[maybe_unused]] const auto ignored = ::chown (path (folder).c_str(), 65534, 65534);

    const std::vector<std::string> arguments { "First", "ReadOnly", "Empty", "Missing", "Last" };
    const auto run = runBatchProcess (arguments, temp.get(), true);

    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.out, path (first) + "/First.dspreset: 1 sample\n" + path (last) + "/Last.dspreset: 1 sample\n" + "2 presets written, 1 folder without samples, 2 failures\n");
    EXPECT_EQ (run.err, "sorvane-batch: " + path (readOnly) + ": cannot write " + path (oldPreset) + ": Permission denied\n" + "sorvane-batch: " + path (empty) + ": no WAV or AIFF files\n" + "sorvane-batch: " + path (missing) + ": No such file or directory\n");

    EXPECT_EQ (readBytes (oldPreset), "old preset\r\n");
    EXPECT_EQ (listFolder (readOnly), juce::StringArray ({ "ReadOnly.dspreset", "a.wav" }));
    EXPECT_EQ (listFolder (empty), juce::StringArray ("notes.txt"));
    EXPECT_FALSE (missing.exists());

    // --quiet keeps the problems and drops the rest.
    const auto quiet = runBatchProcess ({ "--quiet", "First", "Empty" }, temp.get(), true);
    EXPECT_EQ (quiet.status, 1);
    EXPECT_EQ (quiet.out, "");
    EXPECT_EQ (quiet.err, "sorvane-batch: " + path (empty) + ": no WAV or AIFF files\n");
}

TEST (Batch, RecursiveGivesEverySampleFolderItsPresetWithoutFollowingLinks)
{
    ScopedTempFolder temp;
    const auto library = temp.makeFolder ("Library");
    const auto keys = library.getChildFile ("Keys");
    const auto soft = keys.getChildFile ("Soft");
    const auto drums = library.getChildFile ("Drums");
    const auto nothing = library.getChildFile ("Nothing");

    for (auto& folder : { soft, drums, nothing })
        ASSERT_TRUE (folder.createDirectory());

    createFiles (keys, { "a.wav" });
    createFiles (soft, { "b.aif", "c.AIFF" });
    createFiles (drums, { "kick.WAV" });
    ASSERT_TRUE (library.createSymbolicLink (drums.getChildFile ("loop"), false)); // a loop
    ASSERT_TRUE (keys.createSymbolicLink (library.getChildFile ("Linked"), false));

    const auto run = runBatchProcess ({ "--recursive", "Library" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, path (drums) + "/Drums.dspreset: 1 sample\n" + path (keys) + "/Keys.dspreset: 1 sample\n" + path (soft) + "/Soft.dspreset: 2 samples\n" + "3 presets written, 2 folders without samples, 0 failures\n");
    EXPECT_EQ (run.err, "");
    EXPECT_EQ (listFolder (keys), juce::StringArray ({ "Keys.dspreset", "Soft", "a.wav" }));
    EXPECT_EQ (readSamplePaths (soft.getChildFile ("Soft.dspreset")), juce::StringArray ({ "b.aif", "c.AIFF" }));
    EXPECT_EQ (listFolder (library), juce::StringArray ({ "Drums", "Keys", "Linked", "Nothing" }));

    // A tree without a single sample is worth a word and a failing status.
    const auto none = runBatchProcess ({ "--recursive", "Library/Nothing" }, temp.get());
    EXPECT_EQ (none.status, 1);
    EXPECT_EQ (none.out, "");
    EXPECT_EQ (none.err, "sorvane-batch: " + path (nothing) + ": no WAV or AIFF files in it or in any folder below it\n");
}

TEST (Batch, DryRunShowsTheEntriesAndWritesNothing)
{
    ScopedTempFolder temp;
    const auto strings = temp.makeFolder ("Strings");
    const auto inner = strings.getChildFile ("Inner");
    ASSERT_TRUE (inner.createDirectory());
    createFiles (strings, { "c.wav", "a.wav", "b.wav" });
    createFiles (inner, { "z.aif" });
    ASSERT_TRUE (inner.getChildFile ("Inner.dspreset").replaceWithText ("old preset\n"));
    const auto before = snapshot (temp.get());

    const auto run = runBatchProcess ({ "--dry-run", "--recursive", "--start-note=126", "Strings" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, path (strings) + "/Strings.dspreset: 2 samples\n" + "  126 a.wav\n  127 b.wav\n" + path (inner) + "/Inner.dspreset: 1 sample\n" + "  126 z.aif\n" + "2 presets to write, 0 folders without samples, 0 failures\n");
    EXPECT_EQ (snapshot (temp.get()), before);
}

TEST (Batch, HostileFolderNamesReachTheFileSystemExactly)
{
    ScopedTempFolder temp;
    const juce::StringArray names { " pad ", "$(touch pwned)", "`touch pwned`", "it's \"quoted\"", "-x", "--dry-run", "a;b|c&d", "*", "~user", juce::CharPointer_UTF8 ("Fl\xc3\xbcgel \xe2\x9c\x93") };
    std::vector<std::string> arguments { "--" };
    std::string expectedOut;

    // Built by hand: the framework would take "~user" for that user's home folder.
    const auto folderNamed = [&temp] (const juce::String& name)
    { return juce::File (temp.get().getFullPathName() + "/" + name); };

    for (auto& name : names)
    {
        ASSERT_TRUE (folderNamed (name).createDirectory());
        createFiles (folderNamed (name), { "s.wav" });
        arguments.push_back (name.toStdString());
        expectedOut += path (temp.get()) + "/" + name.toStdString() + "/" + name.toStdString() + ".dspreset: 1 sample\n";
    }

    const auto run = runBatchProcess (arguments, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, expectedOut + "10 presets written, 0 folders without samples, 0 failures\n");

    for (auto& name : names)
    {
        juce::StringArray expected (name + ".dspreset", "s.wav");
        expected.sort (false);
        EXPECT_EQ (listFolder (folderNamed (name)), expected) << name;
    }

    EXPECT_EQ (listFolder (temp.get()).size(), names.size()) << "nothing else appeared, no command ran";
}

TEST (Batch, DotsInAFolderArgumentNameTheFolderItself)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    const auto real = temp.makeFolder ("Real");
    createFiles (piano, { "a.wav" });
    ASSERT_TRUE (real.getChildFile ("deep").createDirectory());
    ASSERT_TRUE (real.getChildFile ("deep").createSymbolicLink (temp.get().getChildFile ("link"), false));

    const auto inside = runBatchProcess ({ "." }, piano);
    EXPECT_EQ (inside.status, 0) << inside.err;
    EXPECT_EQ (inside.out, path (piano) + "/Piano.dspreset: 1 sample\n");

    // "link/.." is where the system takes it (Real), not the parent folder that the text names,
    // so "link/../../Piano" is this Piano.
    const auto run = runBatchProcess ({ "Piano/.", "./Piano/", "link/../../Piano", "link/../deep/.." }, temp.get());
    EXPECT_EQ (run.status, 1) << run.err;
    EXPECT_EQ (run.out, path (piano) + "/Piano.dspreset: 1 sample\n" + path (piano) + "/Piano.dspreset: 1 sample\n" + path (piano) + "/Piano.dspreset: 1 sample\n" + "3 presets written, 1 folder without samples, 0 failures\n");
    EXPECT_EQ (run.err, "sorvane-batch: " + path (real) + ": no WAV or AIFF files\n");
    EXPECT_EQ (listFolder (piano), juce::StringArray ({ "Piano.dspreset", "a.wav" }));
}

TEST (Batch, NeedsNoDisplayAndNoGuiLibraries)
{
    // Every run here has no DISPLAY at all; the program also carries nothing that could open one.
    juce::MemoryBlock program;
    ASSERT_TRUE (juce::File (SORVANE_BATCH_PROGRAM).loadFileAsData (program));
    const auto bytes = toBytes (program);

    for (auto* library : { "libX11", "libXext", "libfreetype", "libGL", "XOpenDisplay" })
        EXPECT_EQ (bytes.find (library), std::string::npos) << library;

    ScopedTempFolder temp;
    createFiles (temp.makeFolder ("Piano"), { "a.wav" });
    EXPECT_EQ (runBatchProcess ({ "Piano" }, temp.get()).status, 0);
}
