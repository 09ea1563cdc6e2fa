// SPDX-License-Identifier: GPL-3.0-or-later
// The fault sweep of the import on Windows: every Win32 call that unpacking a kit's archive beside
// itself and importing it, and a SoundFont's import writing its samples and presets, make in the
// source's folder fails in turn, and then every call of the error path after each fault that was
// reported, as on Linux. A failure is never taken for a success, gives the system's reason on one
// line, and leaves no part of a file under the name a clean run gives it.

#include "../ArchiveBytes.h"
#include "../TestHelpers.h"
#include "../TinySoundFont.h"
#include "FailingCalls.h"

#include "files/native/SystemError_windows.h"
#include "import/ImportJob.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iostream>
#include <map>

using namespace sorvane;

namespace
{
    using FailingCalls::Call;
    using FailingCalls::Fault;
    using Files = std::map<std::string, std::string>;

    Call callNamed (const std::string& logged)
    {
        const auto name = logged.substr (0, logged.find (':'));

        for (auto call : { Call::createFile,
                           Call::writeFile,
                           Call::flushFileBuffers,
                           Call::closeHandle,
                           Call::moveFileEx,
                           Call::deleteFile,
                           Call::findFirstFile,
                           Call::findNextFile })
            if (name == FailingCalls::getName (call))
                return call;

        return Call::createFile;
    }

    int numberOf (const std::string& logged) { return std::stoi (logged.substr (logged.find (':') + 1)); }

    Files snapshot (const juce::File& folder)
    {
        Files files;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            files[entry.getFile().getFullPathName().toStdString()] =
                entry.isDirectory() ? "<folder>" : readBytes (entry.getFile());

        return files;
    }

    struct ImportRun
    {
        bool written = true;
        std::string reason; ///< every failed outcome's problems
    };

    ImportRun importOnce (const juce::File& source)
    {
        ImportRun run;

        for (auto& outcome : importSourcePresets (source, {}, { Writing::write }, {}))
            if (outcome.kind != ImportOutcome::Kind::written)
            {
                run.written = false;
                run.reason +=
                    (run.reason.empty() ? "" : "; ") + outcome.instrument.problems.joinIntoString ("; ").toStdString();
            }

        return run;
    }

    const DWORD errors[] = { ERROR_ACCESS_DENIED, ERROR_DISK_FULL };

    /** What a run under faults broke of the promise, or nothing, as on Linux. */
    std::string checkPromise (const ImportRun& run, const Files& before, const Files& clean, const Files& after)
    {
        if (run.written)
            return after == clean ? std::string() : "written, but the files are not what a clean run leaves";

        if (run.reason.find_first_of ("\r\n") != std::string::npos)
            return "failed with a reason of more than one line";

        // A short write is said as the writer says it, as a disk that is full.
        const auto givesReason = [&run] (const juce::String& reason)
        { return run.reason.find (reason.toStdString()) != std::string::npos; };

        if (! givesReason (describeWindowsError (ERROR_ACCESS_DENIED))
            && ! givesReason (describeWindowsError (ERROR_DISK_FULL)) && ! givesReason ("No space left on device"))
            return "failed without the system's reason";

        for (auto& [name, bytes] : after)
        {
            const auto was = before.find (name), made = clean.find (name);

            if ((was != before.end() && was->second == bytes) || (made != clean.end() && made->second == bytes))
                continue;

            if (made != clean.end() || was != before.end())
                return name + " is left, not whole, under its name";

            if (run.reason.find (juce::File (name).getFileName().toStdString()) == std::string::npos)
                return name + " is left without a word";
        }

        return {};
    }
} // namespace

TEST (FaultSweep, EveryWin32CallOfAnImportFailsInTurnAndNoneLeavesAPartOfAFile)
{
    ASSERT_TRUE (FailingCalls::install()) << "a call to fail is missing from the program's import table";

    std::vector<std::tuple<std::string, std::string, char>> kitEntries { { "Test Kit/", "", '5' } };
    kitEntries.push_back (
        { "Test Kit/drumkit.xml",
          "<drumkit_info><instrumentList><instrument><name>Kick</name>"
          "<layer><filename>Kick.WAV</filename></layer></instrument><instrument><name>Snare</name>"
          "<layer><filename>snare.wav</filename></layer></instrument></instrumentList></drumkit_info>",
          '0' });
    kitEntries.push_back ({ "Test Kit/kick.wav", std::string (3000, 'k'), '0' });
    kitEntries.push_back ({ "Test Kit/snare.wav", std::string (3000, 's'), '0' });

    const struct
    {
        const char* name;
        std::string bytes;
    } sources[] = { { "kit.h2drumkit", tarGz (kitEntries) }, { "Tiny.sf2", TinySoundFont::tinyFont (true) } };

    int numRuns = 0;

    for (auto& source : sources)
    {
        ScopedTempFolder temp;
        const auto file = temp.get().getChildFile (source.name);
        const auto restore = [&]
        {
            FailingCalls::watch ({});

            for (auto& child : temp.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                ASSERT_TRUE (child.deleteRecursively());

            ASSERT_TRUE (file.replaceWithData (source.bytes.data(), source.bytes.size()));
        };

        restore();
        const auto before = snapshot (temp.get());
        FailingCalls::watch (temp.get());
        const auto clean = importOnce (file);
        const auto cleanCalls = FailingCalls::getLog();
        FailingCalls::watch ({});
        ASSERT_TRUE (clean.written) << source.name << ": " << clean.reason;
        ASSERT_GE (cleanCalls.size(), 10u) << "the wrappers did not see the import's calls";
        const auto cleanFiles = snapshot (temp.get());

        const auto runAndCheck = [&] (const std::vector<Fault>& faults, const std::string& where)
        {
            restore();
            FailingCalls::watch (temp.get());
            FailingCalls::inject (faults);
            const auto run = importOnce (file);
            const auto calls = FailingCalls::getLog();
            const auto injected = FailingCalls::getInjected();
            FailingCalls::watch ({});
            ++numRuns;
            EXPECT_EQ (checkPromise (run, before, cleanFiles, snapshot (temp.get())), "")
                << source.name << ", faults " << where << "\nreason: " << run.reason;
            return std::make_pair (! run.written && ! injected.empty(), calls);
        };

        for (auto& logged : cleanCalls)
        {
            const auto call = callNamed (logged);
            std::vector<DWORD> faults (std::begin (errors), std::end (errors));

            if (call == Call::writeFile)
                faults.push_back (0);

            for (const auto error : faults)
            {
                const Fault first { call, numberOf (logged), error };
                const auto where = logged + ":" + std::to_string (error);
                const auto [handled, calls] = runAndCheck ({ first }, where);

                if (! handled)
                    continue;

                // The calls made after the fault, each failed in its turn; a removal that fails
                // keeps failing, as for a file that another program holds.
                const auto at = std::find (calls.begin(), calls.end(), logged);

                for (auto next = at == calls.end() ? at : std::next (at); next != calls.end(); ++next)
                {
                    const auto nextCall = callNamed (*next);
                    runAndCheck (
                        { first, { nextCall, numberOf (*next), ERROR_ACCESS_DENIED, nextCall == Call::deleteFile } },
                        where + ", " + *next + ":" + std::to_string (ERROR_ACCESS_DENIED));
                }
            }
        }
    }

    std::cout << "import fault sweep (Windows): " << numRuns << " runs"
              << (::testing::Test::HasFailure() ? ", and some broke the promise\n" : ", and every one held it\n");
}
