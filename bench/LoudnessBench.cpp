// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of reading a note's samples for their loudness where the pitch check does not listen:
// 20 folders of 30 WAV files of two seconds each (ten notes of three numbered layers each, the
// tones of the tests' own helper at rising levels), read and mapped by names in this process with
// their chunks alone and with their loudness too, as sorvane-batch --map=names --no-pitch-check
// reads them; with the pitch heard as well, for scale; and the whole program over the same tree.

#include "SynthesisedSounds.h"

#include "engine/MappedFolderJob.h"
#include "engine/SampleFileReading.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;

namespace
{
    constexpr int numFolders = 20, numNotes = 10, layersPerNote = 3;
    juce::File treeRoot;

    juce::File folderAt (int index) { return treeRoot.getChildFile ("Instrument " + juce::String (index)); }

    void makeTree()
    {
        std::vector<std::string> files;
        const char* const names[] = { "C", "D", "E", "F", "G", "A", "B", "C", "D", "E" };

        for (int note = 0; note < numNotes; ++note)
            for (int layer = 0; layer < layersPerNote; ++layer)
            {
                SynthesisedSounds::Tone tone;
                tone.midi = 60 + 2 * note;
                tone.seconds = 2.0;
                tone.decaySeconds = 3.0;
                auto samples = SynthesisedSounds::synthesise (tone, (std::uint32_t) note);

                for (auto& x : samples)
                    x *= (float) (0.25 * (1 << layer));

                files.push_back (SynthesisedSounds::toWavFile (samples));
            }

        for (int folder = 0; folder < numFolders; ++folder)
        {
            const auto base = folderAt (folder);
            base.createDirectory();

            for (int note = 0; note < numNotes; ++note)
                for (int layer = 0; layer < layersPerNote; ++layer)
                {
                    const auto name = juce::String ("Bell ") + names[note] + juce::String (note < 7 ? 4 : 5) + " "
                                      + juce::String (layer + 1) + ".wav";
                    const auto& bytes = files[(size_t) (note * layersPerNote + layer)];
                    base.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
                }
        }
    }

    // Every folder read as far as the level asks and mapped by names without the pitch check.
    void readAndMap (benchmark::State& state)
    {
        const auto level = (Listening) state.range (0);
        MapOptions options;
        options.mode = MapMode::names;
        options.checkPitch = false;
        const FileNoteReader read = [level] (const juce::File& file) { return readSampleFile (file, level); };

        for (auto _ : state)
        {
            size_t numLines = 0;

            for (int folder = 0; folder < numFolders; ++folder)
            {
                const auto contents = readFolderContents (folderAt (folder), 10000, false, mappedSampleFormats);
                numLines += mapSamples (readSamples (contents.samplePaths, read), options).lines.size();
            }

            benchmark::DoNotOptimize (numLines);
        }
    }

    void batchProcess (benchmark::State& state)
    {
        const std::vector<std::string> arguments {
            SORVANE_BATCH_PROGRAM, "--recursive", "--map=names",
            "--no-pitch-check",    "--quiet",     treeRoot.getFullPathName().toStdString()
        };

        for (auto _ : state)
        {
            const auto status = runProcess (ProcessLaunch (arguments)).status;

            if (status < 0)
                state.SkipWithError ("sorvane-batch did not run");
            else if (status != 0)
                state.SkipWithError ("sorvane-batch failed");
        }
    }

    BENCHMARK (readAndMap)
        ->Arg ((int) Listening::no)
        ->Arg ((int) Listening::loudnessAlone)
        ->Arg ((int) Listening::yes)
        ->Unit (benchmark::kMillisecond)
        ->Iterations (3);
    BENCHMARK (batchProcess)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

BenchProgram benchProgram()
{
    BenchProgram program;
    program.scratchFolderName = "sorvane-loudness-bench";
    program.setUp = [] (const juce::File& scratchFolder)
    {
        treeRoot = scratchFolder.getChildFile ("Bells");
        treeRoot.createDirectory();
        makeTree();
        return nullptr;
    };
    program.printFigures = [] (const RecordingReporter& reporter)
    {
        const auto label = std::to_string (numFolders) + " folders of " + std::to_string (numNotes * layersPerNote)
                           + " numbered WAV files of 2 s, read and mapped by names";
        reporter.printRatio ((label + ", the loudness read").c_str(),
                             "readAndMap/1/iterations:3",
                             "readAndMap/0/iterations:3",
                             "the chunks alone",
                             "(none)");
        reporter.printRatio ((label + ", the loudness read against the pitch check's").c_str(),
                             "readAndMap/1/iterations:3",
                             "readAndMap/3/iterations:3",
                             "the pitch heard",
                             "(none)");
        reporter.printTime ("sorvane-batch --recursive --map=names --no-pitch-check, the same tree",
                            "batchProcess/iterations:3",
                            "ms",
                            "(none)");
    };
    return program;
}
