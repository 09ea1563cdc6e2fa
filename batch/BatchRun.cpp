#include "BatchRun.h"

#include "CommandLine.h"
#include "HelpText.h"

#include "preset/PresetFileCreation.h"
#include "preset/PresetFileWriter.h"
#include "preset/PresetTemplate.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace
{
    struct Tally
    {
        int written = 0, withoutSamples = 0, failed = 0;
    };

    juce::String plural (int count, const char* singular, const char* pluralForm)
    {
        return juce::String (count) + " " + (count == 1 ? singular : pluralForm);
    }

    /** A folder to visit, or a name below one that cannot become a folder path. */
    struct FolderToVisit
    {
        juce::File folder;
        juce::String unusableName;
    };

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // The folders directly inside a folder, in code-point order, without symbolic links. Names
    // that are not valid UTF-8 cannot be turned into a path here, so they are handed back as such.
    std::vector<FolderToVisit> listSubFolders (const juce::File& folder)
    {
        std::vector<std::string> names;
        std::vector<FolderToVisit> found;
        const auto folderPath = folder.getFullPathName().toStdString();

        auto* dir = opendir (folderPath.c_str());

        if (dir == nullptr)
            return found;

        while (auto* entry = readdir (dir))
        {
            const std::string name (entry->d_name);

            if (name == "." || name == "..")
                continue;

            bool isFolder = entry->d_type == DT_DIR;

            if (entry->d_type == DT_UNKNOWN)
            {
                struct stat info;
                isFolder = lstat ((folderPath + "/" + name).c_str(), &info) == 0 && S_ISDIR (info.st_mode);
            }

            if (isFolder)
                names.push_back (name);
        }

        closedir (dir);
        std::sort (names.begin(), names.end());

        for (auto& name : names)
        {
            const auto text = juce::String::fromUTF8 (name.data(), (int) name.size());

            if (juce::CharPointer_UTF8::isValidString (name.data(), (int) name.size()))
                found.push_back ({ folder.getChildFile (text), {} });
            else
                found.push_back ({ {}, folder.getFullPathName() + "/" + text });
        }

        return found;
    }
#else
    std::vector<FolderToVisit> listSubFolders (const juce::File& folder)
    {
        std::vector<std::string> names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
            if (! entry.getFile().isSymbolicLink())
                names.push_back (entry.getFile().getFileName().toStdString());

        std::sort (names.begin(), names.end());

        std::vector<FolderToVisit> found;

        for (auto& name : names)
            found.push_back ({ folder.getChildFile (juce::String::fromUTF8 (name.data(), (int) name.size())), {} });

        return found;
    }
#endif

    class BatchRun
    {
    public:
        BatchRun (const BatchOptions& o, std::ostream& output, std::ostream& errors)
            : options (o), out (output), err (errors)
        {
        }

        int run()
        {
            for (auto& argument : options.folders)
            {
                if (! juce::CharPointer_UTF8::isValidString (argument.data(), (int) argument.size()))
                {
                    problem (juce::String::fromUTF8 (argument.data(), (int) argument.size()), "the name is not valid UTF-8");
                    ++tally.failed;
                    continue;
                }

                const auto text = juce::String::fromUTF8 (argument.data(), (int) argument.size());
                juce::String error;
                const auto folder = resolveFolderArgument (text, error);

                if (error.isNotEmpty())
                {
                    ++numFoldersSeen;
                    ++tally.failed;
                    problem (text, error);
                    continue;
                }

                if (options.recursive)
                    visitTree (folder);
                else
                    visit (folder);
            }

            if (numFoldersSeen > 1 && ! options.quiet)
                out << (plural (tally.written, "preset", "presets") + (options.dryRun ? " to write, " : " written, ")
                        + plural (tally.withoutSamples, "folder", "folders") + " without samples, "
                        + plural (tally.failed, "failure", "failures") + "\n")
                           .toStdString();

            const bool anyWithoutSamples = tally.withoutSamples > 0 && ! options.recursive;
            return tally.failed > 0 || anyWithoutSamples || emptyTrees > 0 ? batchSomeFolderFailed : batchSucceeded;
        }

    private:
        void problem (const juce::String& folder, const juce::String& reason)
        {
            err << (juce::String (batchProgramName) + ": " + folder + ": " + reason + "\n").toStdString();
        }

        // Every folder at any depth gets its own preset if it holds samples itself. Symbolic links
        // below the top are left alone, so the walk ends even where links make loops.
        void visitTree (const juce::File& top)
        {
            const auto writtenBefore = tally.written, failedBefore = tally.failed;
            std::vector<FolderToVisit> toVisit { { top, {} } };

            while (! toVisit.empty())
            {
                const auto next = toVisit.back();
                toVisit.pop_back();

                if (next.unusableName.isNotEmpty())
                {
                    ++numFoldersSeen;
                    ++tally.failed;
                    problem (next.unusableName, "the name is not valid UTF-8, so the folder was skipped");
                    continue;
                }

                visit (next.folder);

                // Pushed in reverse so that they are visited in order.
                auto below = listSubFolders (next.folder);
                toVisit.insert (toVisit.end(), below.rbegin(), below.rend());
            }

            if (tally.written == writtenBefore && tally.failed == failedBefore)
            {
                ++emptyTrees;
                problem (top.getFullPathName(), "no WAV or AIFF files in it or in any folder below it");
            }
        }

        void visit (const juce::File& folder)
        {
            ++numFoldersSeen;

            if (options.dryRun)
                plan (folder);
            else
                write (folder);
        }

        void noSamples (const juce::File& folder, const juce::String& readError)
        {
            if (readError.isNotEmpty())
            {
                ++tally.failed;
                problem (folder.getFullPathName(), readError);
                return;
            }

            ++tally.withoutSamples;

            if (! options.recursive)
                problem (folder.getFullPathName(), "no WAV or AIFF files");
        }

        void report (const juce::File& presetFile, int numEntries)
        {
            if (! options.quiet)
                out << (presetFile.getFullPathName() + ": " + plural (numEntries, "sample", "samples") + "\n").toStdString();
        }

        void write (const juce::File& folder)
        {
            const auto result = createPresetFile (folder, options.startNote, presetTemplateText);

            switch (result.outcome)
            {
                case GenerationResult::Outcome::noAudioFiles:
                    noSamples (folder, result.failureReason);
                    break;

                case GenerationResult::Outcome::written:
                    ++tally.written;
                    report (result.presetFile, result.numEntries);
                    break;

                case GenerationResult::Outcome::writeFailed:
                    ++tally.failed;
                    problem (folder.getFullPathName(), "cannot write " + result.presetFile.getFullPathName() + ": " + result.failureReason);
                    break;
            }
        }

        void plan (const juce::File& folder)
        {
            const auto presetPlan = planPreset (folder, options.startNote);

            if (! presetPlan.foundSamples)
            {
                noSamples (folder, presetPlan.readError);
                return;
            }

            ++tally.written;
            report (presetPlan.presetFile, (int) presetPlan.entries.size());

            if (! options.quiet)
                for (auto& entry : presetPlan.entries)
                    out << ("  " + juce::String (entry.rootNote) + " " + entry.fileName + "\n").toStdString();
        }

        const BatchOptions& options;
        std::ostream& out;
        std::ostream& err;
        Tally tally;
        int numFoldersSeen = 0, emptyTrees = 0;
    };
} // namespace

int runBatch (const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const auto commandLine = parseBatchCommandLine (arguments);

    switch (commandLine.action)
    {
        case BatchCommandLine::Action::usageError:
            err << batchProgramName << ": " << commandLine.error.toStdString() << "\n"
                << "Try '" << batchProgramName << " --help' for more information.\n";
            return batchUsageError;

        case BatchCommandLine::Action::showHelp:
            out << batchHelpText;
            break;

        case BatchCommandLine::Action::showVersion:
            out << getBatchVersionText().toStdString();
            break;

        case BatchCommandLine::Action::run:
            return BatchRun (commandLine.options, out, err).run();
    }

    return batchSucceeded;
}
