// SPDX-License-Identifier: GPL-3.0-or-later
#include "Placement.h"

namespace sorvane
{
    bool Placement::skipsCompanionFile (const juce::String& fileName)
    {
        // The companion files that macOS writes beside every file on FAT and exFAT drives carry a
        // sample's name but no audio to play.
        if (! isMacCompanionFile (fileName))
            return false;

        skipped.push_back (aboutFile (Diagnostic::Kind::macCompanionFile, fileName, Diagnostic::Severity::skipped));
        return true;
    }

    void Placement::addProblem (Diagnostic problem, const juce::String& fileName)
    {
        problems.push_back (aboutFile (std::move (problem), fileName));
    }

    void Placement::addNameProblems (const NameReading& name, const juce::String& fileName)
    {
        for (auto* nameProblem : { &name.layerProblem, &name.takeProblem })
            if (nameProblem->has_value())
                addProblem (**nameProblem, fileName);
    }

    void Placement::addLoopProblem (const FileNote& file, const juce::String& fileName, bool loops)
    {
        if (loops && file.loopProblem.has_value())
            addProblem (*file.loopProblem, fileName);
    }

    void Placement::addLoopNotice (const FileNote& file, const juce::String& fileName, bool loops)
    {
        if (loops && file.loopLeftOut.has_value())
            notices.push_back (aboutFile (*file.loopLeftOut, fileName));
    }

    void Placement::addBrokenChunkNotice (const FileNote& file, const juce::String& fileName)
    {
        if (file.brokenAfterAudio.has_value())
            notices.push_back (aboutFile (*file.brokenAfterAudio, fileName));
    }

    KeyLayout Placement::layOut (bool spread, bool velocitiesByLoudness)
    {
        return layOutSamples (std::move (samples), spread, velocitiesByLoudness);
    }

    SampleMap Placement::makeMap (KeyLayout layout, const std::vector<Diagnostic>& aboutFolder, MiddleC middleC)
    {
        problems.insert (problems.end(), layout.problems.begin(), layout.problems.end());
        sortByFileName (problems);

        SampleMap map;
        map.lines = std::move (layout.lines);
        map.diagnostics = std::move (notices);
        map.diagnostics.insert (map.diagnostics.end(), problems.begin(), problems.end());
        map.diagnostics.insert (map.diagnostics.end(), aboutFolder.begin(), aboutFolder.end());
        map.diagnostics.insert (map.diagnostics.end(), skipped.begin(), skipped.end());
        map.middleC = middleC;
        map.loudnessWanted = std::move (loudnessWanted);
        map.loudnessWanted.insert (
            map.loudnessWanted.end(), layout.loudnessWanted.begin(), layout.loudnessWanted.end());
        return map;
    }
} // namespace sorvane
