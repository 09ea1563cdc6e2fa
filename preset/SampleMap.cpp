#include "SampleMap.h"

#include <algorithm>

namespace
{
    juce::String describeNote (int note, MiddleC middleC)
    {
        return getNoteName (note, middleC) + " (" + juce::String (note) + ")";
    }

    const char* describeKind (VelocityLayer::Kind kind)
    {
        return kind == VelocityLayer::Kind::number ? "a number" : "a dynamic marking";
    }

    // Why a sample cannot join the others on its root, or nothing if it can. The first sample in
    // name order sets how the root's layers are named.
    juce::String findConflict (const std::vector<PlacedSample>& samplesOnRoot, size_t index, MiddleC middleC)
    {
        const auto& sample = samplesOnRoot[index];
        const auto& first = samplesOnRoot.front();
        const auto onNote = " on the same note " + describeNote (sample.rootNote, middleC);

        if (sample.layer.kind != first.layer.kind)
        {
            if (sample.layer.kind == VelocityLayer::Kind::none)
                return "no velocity layer in the name, but " + first.fileName + onNote + " has one (" + first.layer.token + ")";

            if (first.layer.kind == VelocityLayer::Kind::none)
                return "velocity layer " + sample.layer.token + " in the name, but " + first.fileName + onNote + " has none";

            return "velocity layer " + sample.layer.token + " is " + describeKind (sample.layer.kind) + ", but "
                   + first.fileName + onNote + " names its layer with " + describeKind (first.layer.kind) + " ("
                   + first.layer.token + "), so the two cannot be ordered";
        }

        for (size_t i = 0; i < index; ++i)
        {
            const auto& earlier = samplesOnRoot[i];

            if (earlier.layer.isSameLayerAs (sample.layer))
                return sample.layer.kind == VelocityLayer::Kind::none
                           ? "same note " + describeNote (sample.rootNote, middleC) + " as " + earlier.fileName + ", and neither name gives a velocity layer"
                           : "same note " + describeNote (sample.rootNote, middleC) + " and velocity layer as " + earlier.fileName
                                 + " (" + earlier.layer.token + " and " + sample.layer.token + ")";
        }

        return {};
    }

    void sortProblems (std::vector<MapProblem>& problems)
    {
        std::stable_sort (problems.begin(), problems.end(), [] (const MapProblem& a, const MapProblem& b)
                          { return a.fileName.compare (b.fileName) < 0; });
    }
} // namespace

SampleMap layOutSamples (std::vector<PlacedSample> samples, bool spread, MiddleC middleC)
{
    // By root, and within a root in name order, as the samples arrive.
    std::stable_sort (samples.begin(), samples.end(), [] (const PlacedSample& a, const PlacedSample& b)
                      { return a.rootNote < b.rootNote; });

    std::vector<std::vector<PlacedSample>> roots;

    for (auto& sample : samples)
    {
        if (roots.empty() || roots.back().front().rootNote != sample.rootNote)
            roots.emplace_back();

        roots.back().push_back (sample);
    }

    SampleMap map;

    for (size_t r = 0; r < roots.size(); ++r)
    {
        auto& layers = roots[r];

        for (size_t i = 1; i < layers.size(); ++i)
            if (auto conflict = findConflict (layers, i, middleC); conflict.isNotEmpty())
                map.problems.push_back ({ layers[i].fileName, conflict });

        const auto rootNote = layers.front().rootNote;
        const auto loNote = ! spread ? rootNote : r == 0 ? 0
                                                         : (roots[r - 1].front().rootNote + rootNote) / 2 + 1;
        const auto hiNote = ! spread ? rootNote : r + 1 == roots.size() ? 127
                                                                        : (rootNote + roots[r + 1].front().rootNote) / 2;

        std::stable_sort (layers.begin(), layers.end(), [] (const PlacedSample& a, const PlacedSample& b)
                          { return a.layer.rank < b.layer.rank; });

        const auto numLayers = (int) layers.size();

        // Each layer needs a velocity of its own, and there are 127.
        if (numLayers > 127)
        {
            map.problems.push_back ({ layers.front().fileName, juce::String (numLayers) + " velocity layers on the note " + describeNote (rootNote, middleC) + ", more than the 127 velocities can share" });
            continue;
        }

        for (int j = 0; j < numLayers; ++j)
            map.entries.push_back ({ layers[(size_t) j].fileName, rootNote, loNote, hiNote, j * 127 / numLayers + 1, (j + 1) * 127 / numLayers });
    }

    sortProblems (map.problems);
    return map;
}

bool isMacCompanionFile (const juce::String& fileName)
{
    return fileName.startsWith ("._");
}

SampleMap mapSamples (const juce::StringArray& sortedPaths, const MapOptions& options, FileNoteReader readFileNote)
{
    std::vector<PlacedSample> placed;
    std::vector<MapProblem> problems;
    juce::StringArray skipped;

    for (auto& path : sortedPaths)
    {
        const auto fileName = path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);

        // The companion files that macOS writes beside every file on FAT and exFAT drives carry
        // a sample's name but no audio to play.
        if (isMacCompanionFile (fileName))
        {
            skipped.add (fileName);
            continue;
        }

        const auto name = readSampleName (fileName, options.middleC);
        const auto problem = [&problems, &fileName] (const juce::String& reason)
        { problems.push_back ({ fileName, reason }); };

        if (name.layerProblem.isNotEmpty())
            problem (name.layerProblem);

        std::optional<int> rootNote;
        bool useName = options.mode == MapMode::names;

        // A file that cannot be read as audio at all is refused in either mode; one that can but
        // carries no note leaves the automatic mode to its name.
        if (options.mode == MapMode::files || options.mode == MapMode::automatic)
        {
            const auto fileNote = readFileNote (juce::File (path));
            rootNote = fileNote.note;
            useName = ! rootNote.has_value() && fileNote.opened && options.mode == MapMode::automatic;

            if (! rootNote.has_value() && ! useName)
                problem (fileNote.problem);
        }

        if (useName)
        {
            if (name.noteProblem.isNotEmpty())
                problem (name.noteProblem);
            else if (! name.note.has_value())
                problem (options.mode == MapMode::names ? "no note in the name" : "no note in the file or in its name");
            else
                rootNote = name.note;
        }

        if (rootNote.has_value() && name.layerProblem.isEmpty())
            placed.push_back ({ fileName, *rootNote, name.layer });
    }

    auto map = layOutSamples (std::move (placed), options.spread, options.middleC);
    map.skipped = std::move (skipped);
    map.problems.insert (map.problems.end(), problems.begin(), problems.end());
    sortProblems (map.problems);
    return map;
}
