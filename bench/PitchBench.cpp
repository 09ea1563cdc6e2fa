// SPDX-License-Identifier: GPL-3.0-or-later
// sorvane-batch --recursive --map=pitch over 100 folders of 30 WAV files of two seconds each (the
// tones of the tests' own helper), run as a whole process, against a floor measured in the same
// run: a plain loop reading each folder, each file's window of audio with one read of its bytes
// (the same frames the program reads) and running aubio alone over the same window with the same
// settings, and replacing a file in each folder as safely as the program does.

#include "SynthesisedSounds.h"

#include "analysis/PitchDetection.h"
#include "analysis/SampleLoudness.h"

#include "BenchMain.h"
#include "FloorWork.h"

#include <benchmark/benchmark.h>

#include <aubio/aubio.h>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;

namespace
{
    constexpr int numFolders = 100, filesPerFolder = 30;
    juce::File treeRoot;

    std::string folderPath (int index)
    {
        return treeRoot.getFullPathName().toStdString() + "/Instrument " + std::to_string (index);
    }

    void makeTree()
    {
        std::vector<std::string> files;

        for (int i = 0; i < filesPerFolder; ++i)
        {
            SynthesisedSounds::Tone tone;
            tone.midi = 36 + 2 * i;
            tone.seconds = 2.0;
            tone.decaySeconds = 3.0;
            files.push_back (SynthesisedSounds::toWavFile (SynthesisedSounds::synthesise (tone, (std::uint32_t) i)));
        }

        for (int folder = 0; folder < numFolders; ++folder)
        {
            const auto base = folderPath (folder);
            ::mkdir (base.c_str(), 0755);

            for (int i = 0; i < filesPerFolder; ++i)
            {
                const auto fd = ::open (
                    (base + "/take " + std::to_string (i) + ".wav").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                benchmark::DoNotOptimize (::write (fd, files[(size_t) i].data(), files[(size_t) i].size()));
                ::close (fd);
            }
        }
    }

    void batchProcess (benchmark::State& state)
    {
        const std::vector<std::string> arguments {
            SORVANE_BATCH_PROGRAM, "--recursive", "--map=pitch", "--quiet", treeRoot.getFullPathName().toStdString()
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

    // The least that listening to one file takes: one read of the bytes of its window, made
    // floats, and aubio over the two seconds after the attack with the program's settings.
    double listenToFile (const std::string& path)
    {
        constexpr int sampleRate = 44100, bufferSize = 4096, hopSize = 512;
        constexpr int numFrames = (int) (sampleRate * 2.55) + bufferSize;
        std::vector<std::int16_t> pcm ((size_t) numFrames, 0);
        const auto fd = ::open (path.c_str(), O_RDONLY);
        const auto numRead = fd >= 0 ? ::pread (fd, pcm.data(), pcm.size() * 2, 44) : 0;
        ::close (fd);

        auto* pitch = new_aubio_pitch (PitchDetectionSettings().method, bufferSize, hopSize, sampleRate);
        aubio_pitch_set_unit (pitch, "midi");
        auto* in = new_fvec (hopSize);
        auto* out = new_fvec (1);
        double sum = 0;
        const auto available = (int) (numRead / 2);
        const auto start = (int) (sampleRate * 0.05);

        for (int position = start; position + hopSize <= std::min (available, start + 2 * sampleRate);
             position += hopSize)
        {
            for (int i = 0; i < hopSize; ++i)
                in->data[i] = pcm[(size_t) (position + i)] / 32768.0f;

            aubio_pitch_do (pitch, in, out);
            sum += out->data[0];
        }

        del_fvec (in);
        del_fvec (out);
        del_aubio_pitch (pitch);
        return sum;
    }

    void floorListenAndReplace (benchmark::State& state)
    {
        const juce::MemoryBlock bytes (4000, true);

        for (auto _ : state)
        {
            for (int folder = 0; folder < numFolders; ++folder)
            {
                const auto path = folderPath (folder);

                if (auto* dir = ::opendir (path.c_str()))
                {
                    while (auto* entry = ::readdir (dir))
                        if (entry->d_type == DT_REG && std::strstr (entry->d_name, ".wav") != nullptr)
                            benchmark::DoNotOptimize (listenToFile (path + "/" + entry->d_name));

                    ::closedir (dir);
                }

                benchmark::DoNotOptimize (floorWork::replaceSafely (path, path + "/floor.out", bytes));
            }
        }
    }

    // What the loudness adds where the pitch check already listens: the window of audio heard,
    // measured once more in memory, against hearing it.
    std::vector<float> heardWindow()
    {
        SynthesisedSounds::Tone tone;
        tone.midi = 48;
        tone.seconds = 2.6;
        tone.decaySeconds = 3.0;
        return SynthesisedSounds::synthesise (tone);
    }

    void listenToOneWindow (benchmark::State& state)
    {
        const auto mono = heardWindow();

        for (auto _ : state)
            benchmark::DoNotOptimize (listenToStart (mono, 44100.0).pitch);
    }

    void measureOneWindowsLoudness (benchmark::State& state)
    {
        const auto mono = heardWindow();

        for (auto _ : state)
            benchmark::DoNotOptimize (measureLoudness (mono, 44100.0).rmsDecibels);
    }

    BENCHMARK (batchProcess)->Unit (benchmark::kMillisecond)->Iterations (1);
    BENCHMARK (floorListenAndReplace)->Unit (benchmark::kMillisecond)->Iterations (1);
    BENCHMARK (listenToOneWindow)->Unit (benchmark::kMicrosecond);
    BENCHMARK (measureOneWindowsLoudness)->Unit (benchmark::kMicrosecond);
} // namespace

BenchProgram benchProgram()
{
    BenchProgram program;
    program.scratchFolderName = "sorvane-pitch-bench";
    program.setUp = [] (const juce::File& scratchFolder)
    {
        treeRoot = scratchFolder.getChildFile ("Recordings");
        treeRoot.createDirectory();
        makeTree();
        return nullptr;
    };
    program.figuresHeading = "Ratio";
    program.printFigures = [] (const RecordingReporter& reporter)
    {
        const auto label = "sorvane-batch --recursive --map=pitch, " + std::to_string (numFolders) + " folders of "
                           + std::to_string (filesPerFolder) + " WAV files of 2 s";
        reporter.printRatio (
            label.c_str(), "batchProcess/iterations:1", "floorListenAndReplace/iterations:1", "floor", "within 1.3x");
        reporter.printRatio ("the loudness of a window of 2.6 s heard, against hearing its pitch",
                             "measureOneWindowsLoudness",
                             "listenToOneWindow",
                             "the pitch",
                             "nothing measurable",
                             "us");
    };
    return program;
}
