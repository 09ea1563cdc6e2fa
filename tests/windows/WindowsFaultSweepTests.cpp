// SPDX-License-Identifier: GPL-3.0-or-later
// The fault sweep of the Windows writer and listing: every Win32 call that making a preset makes
// on its folder fails in turn, and then every call of the error path after each fault that was
// handled, as on Linux; the promise is checked after every run.

#include "../FaultSweepFolder.h"
#include "FailingCalls.h"

#include "engine/FolderJob.h"
#include "files/PresetFileWriter.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iostream>

using namespace sorvane;

namespace
{
    using FailingCalls::Call;
    using FailingCalls::Fault;
    using Outcome = FolderOutcome::Kind;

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

    /** The promise after a run: a failure gives a reason of one line. */
    std::string checkPromise (const FolderOutcome& result,
                              const FaultSweepFolder& folder,
                              const std::string& cleanBytes,
                              bool backsUp)
    {
        const SweepRules rules { "written",
                                 "failed",
                                 false,
                                 [] (const std::string& reason)
                                 {
                                     if (reason.empty())
                                         return std::string ("failed without a reason");

                                     if (reason.find_first_of ("\r\n") != std::string::npos)
                                         return "failed with a reason of more than one line: " + reason;

                                     return std::string();
                                 },
                                 backsUp };

        // A preset kept as asked is a run that did what it was asked.
        const auto done = result.kind == Outcome::written || result.kind == Outcome::keptExisting;
        return folder.checkPromise ({ done, result.failureReason.toStdString() }, cleanBytes, rules);
    }
} // namespace

TEST (FaultSweep, EveryWin32CallOfTheWriterAndTheListingFailsInTurnAndThePromiseHolds)
{
    ASSERT_TRUE (FailingCalls::install()) << "a call to fail is missing from the program's import table";

    int numRuns = 0, numFaults = 0, numCalls = 0;
    const DWORD errors[] = { ERROR_ACCESS_DENIED, ERROR_DISK_FULL };

    // The window's Create, and the engine's job as sorvane-batch asks for it with --backup and
    // with --no-clobber.
    struct Policy
    {
        const char* name;
        Replacing replacing;
    };

    const Policy policies[] = { { "Create", Replacing::replace },
                                { "--backup", Replacing::backUp },
                                { "--no-clobber", Replacing::keepExisting } };

    for (const auto& policy : policies)
        for (const bool hasOldPreset : { true, false })
        {
            const auto make = [&policy] (const juce::File& folder)
            {
                if (policy.replacing == Replacing::replace)
                    return createPresetFile (folder, 60, presetTemplateText);

                return makeOrderedPreset (folder,
                                          readFolderContents (folder, getMaxSamplesFrom (60)),
                                          60,
                                          presetTemplateText,
                                          { Writing::write, policy.replacing });
            };
            const auto backsUp = policy.replacing == Replacing::backUp;

            const FaultSweepFolder sweep (hasOldPreset);
            const auto& piano = sweep.get();

            const auto restore = [&]
            {
                FailingCalls::watch ({});
                sweep.restore();
            };

            const auto where = [&] (const std::vector<Fault>& faults)
            {
                auto text = std::string (policy.name) + ", " + sweep.describe() + ", faults";

                for (auto& fault : faults)
                    text += std::string (" ") + FailingCalls::getName (fault.call) + ":" + std::to_string (fault.number)
                            + ":" + (fault.error == 0 ? "short" : std::to_string (fault.error))
                            + (fault.lasting ? " from then on" : "");

                return text;
            };

            // A clean run counts the calls and gives the bytes every other run is held to.
            restore();
            FailingCalls::watch (piano);
            const auto clean = make (piano);
            const auto cleanCalls = FailingCalls::getLog();
            FailingCalls::watch ({});
            ASSERT_EQ (clean.kind,
                       policy.replacing == Replacing::keepExisting && hasOldPreset ? Outcome::keptExisting
                                                                                   : Outcome::written)
                << clean.failureReason;
            ASSERT_GE (cleanCalls.size(), 3u) << "the wrappers did not see the folder's calls";
            const auto cleanBytes = readBytes (sweep.getPreset());
            numCalls += (int) cleanCalls.size();

            const auto runAndCheck = [&] (const std::vector<Fault>& faults)
            {
                restore();
                FailingCalls::watch (piano);
                FailingCalls::inject (faults);
                const auto result = make (piano);
                const auto calls = FailingCalls::getLog();
                const auto injected = FailingCalls::getInjected();
                FailingCalls::watch ({});
                ++numRuns;
                EXPECT_EQ (checkPromise (result, sweep, cleanBytes, backsUp), "")
                    << where (faults) << "\nreason: " << result.failureReason;
                const auto done = result.kind == Outcome::written || result.kind == Outcome::keptExisting;
                return std::make_pair (! done && ! injected.empty(), calls);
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
                    const auto [handled, calls] = runAndCheck ({ first });
                    ++numFaults;

                    if (! handled)
                        continue;

                    // The calls made after the fault: the error path, each failed in its turn, and a
                    // removal that fails keeps failing, as for a file that another program holds.
                    const auto at = std::find (calls.begin(), calls.end(), logged);

                    for (auto next = at == calls.end() ? at : std::next (at); next != calls.end(); ++next)
                    {
                        const auto nextCall = callNamed (*next);
                        runAndCheck (
                            { first,
                              { nextCall, numberOf (*next), ERROR_ACCESS_DENIED, nextCall == Call::deleteFile } });
                        numFaults += 2;
                    }
                }
            }
        }

    std::cout << "fault sweep (Windows): " << numCalls << " calls counted in the clean runs, " << numFaults
              << " faults injected in " << numRuns << " runs"
              << (::testing::Test::HasFailure() ? ", and some broke the promise\n"
                                                : ", and every one held the promise\n");
}

// Many files written together: every Win32 call fails in turn, and every call of the error path
// after it; the files before the failure hold their new bytes, the rest what they had, and no
// temporary file is left unnamed.
TEST (FaultSweep, EveryWin32CallOfManyFilesWrittenTogetherFailsInTurnAndThePromiseHolds)
{
    ASSERT_TRUE (FailingCalls::install());
    ScopedTempFolder temp;
    const auto folder = temp.get().getChildFile ("Samples");
    const std::vector<std::pair<std::string, const char*>> files { { "a.wav", "old a" },
                                                                   { "b.wav", nullptr },
                                                                   { "c.dspreset", "old c" } };
    std::vector<FileToWrite> toWrite;

    for (auto& [name, old] : files)
        toWrite.push_back ({ folder.getChildFile (name),
                             [name = name] (juce::OutputStream& out)
                             {
                                 const auto bytes = "new " + name;
                                 out.write (bytes.data(), bytes.size());
                                 return juce::Result::ok();
                             } });

    const auto restore = [&]
    {
        FailingCalls::watch ({});
        folder.deleteRecursively();
        folder.createDirectory();

        for (auto& [name, old] : files)
            if (old != nullptr)
                folder.getChildFile (name).replaceWithText (old);
    };

    const auto run = [&] (const std::vector<Fault>& faults)
    {
        restore();
        FailingCalls::watch (folder);
        FailingCalls::inject (faults);
        const auto written = replaceFilesWith (toWrite);
        const auto calls = FailingCalls::getLog();
        const auto injected = FailingCalls::getInjected();
        FailingCalls::watch ({});
        const auto reason = written.result.getErrorMessage().toStdString();
        std::string broken;

        for (size_t i = 0; i < files.size() && broken.empty(); ++i)
        {
            const auto file = folder.getChildFile (files[i].first);
            const auto bytes = file.existsAsFile() ? readBytes (file) : std::string ("<none>");
            const auto expected = written.result.wasOk() || i < written.numInPlace
                                      ? "new " + files[i].first
                                      : std::string (files[i].second != nullptr ? files[i].second : "<none>");

            if (bytes != expected)
                broken = files[i].first + " holds " + bytes;
        }

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFiles))
            if (broken.empty() && reason.find (entry.getFile().getFileName().toStdString()) == std::string::npos)
                broken = entry.getFile().getFileName().toStdString() + " is left and not named";

        if (broken.empty() && written.result.failed()
            && (reason.empty() || reason.find_first_of ("\r\n") != std::string::npos))
            broken = "failed without a reason of one line: " + reason;

        EXPECT_EQ (broken, "") << "faults " << faults.size() << ", first "
                               << FailingCalls::getName (faults.front().call) << ":" << faults.front().number
                               << "\nreason: " << reason;
        return std::make_pair (written.result.failed() && ! injected.empty(), calls);
    };

    restore();
    FailingCalls::watch (folder);
    ASSERT_TRUE (replaceFilesWith (toWrite).result.wasOk());
    const auto cleanCalls = FailingCalls::getLog();
    FailingCalls::watch ({});
    ASSERT_GE (cleanCalls.size(), 9u) << "the wrappers did not see the folder's calls";

    for (auto& logged : cleanCalls)
    {
        const Fault first { callNamed (logged), numberOf (logged), ERROR_DISK_FULL };
        const auto [handled, calls] = run ({ first });

        if (! handled)
            continue;

        const auto at = std::find (calls.begin(), calls.end(), logged);

        for (auto next = at == calls.end() ? at : std::next (at); next != calls.end(); ++next)
            run ({ first,
                   { callNamed (*next),
                     numberOf (*next),
                     ERROR_ACCESS_DENIED,
                     callNamed (*next) == Call::deleteFile } });
    }
}
