// SPDX-License-Identifier: GPL-3.0-or-later
// Sorvane Map on a folder of 1,000 WAV files with chunks: the time from its start to the map
// drawn from names and chunks, against sorvane-batch --map=files --no-pitch-check --dry-run on
// the same folder; the time to every pitch heard, against sorvane-batch --map=pitch --dry-run;
// and the longest time its message thread kept its timers waiting while the folder was heard,
// as the program measures it (SORVANE_MAP_TIMINGS). Needs an X display (the bench script gives
// one). Usage: SorvaneMapWindowBench [number of files] [runs]
#include "RunningProcess.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    std::string pcm16 (const std::vector<float>& samples)
    {
        std::string bytes;

        for (auto s : samples)
            bytes += SampleFileBytes::littleEndian (
                (unsigned) (std::uint16_t) (std::int16_t) std::lround (std::clamp (s, -1.0f, 1.0f) * 32767.0f), 2);

        return bytes;
    }

    // Tones a semitone apart up the keyboard, each with its note in a smpl chunk after the audio.
    void writeFolder (const juce::File& folder, int numFiles)
    {
        folder.createDirectory();

        for (int i = 0; i < numFiles; ++i)
        {
            const auto note = 36 + i % 60;
            SynthesisedSounds::Tone tone;
            tone.midi = note;
            tone.seconds = 0.5;
            const auto bytes = SampleFileBytes::wavFile (
                { SampleFileBytes::wavFormatChunk(),
                  SampleFileBytes::riffChunk ("data", pcm16 (SynthesisedSounds::synthesise (tone))),
                  SampleFileBytes::wavSamplerChunk ((unsigned) note) });
            const auto name =
                "Tone " + juce::String (i).paddedLeft ('0', 4) + " rr" + juce::String (i / 60 + 1) + ".wav";
            folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
        }
    }

    // A program of the run with its standard output discarded, as the window's figures are read
    // from a file of its own.
    ProcessLaunch quietLaunch (const std::vector<std::string>& arguments)
    {
        ProcessLaunch launch (arguments);
        launch.output = ProcessLaunch::Stream::discarded;
        return launch;
    }

    double secondsOf (const std::vector<std::string>& arguments)
    {
        const auto launch = quietLaunch (arguments);
        const auto start = Clock::now();
        runProcess (launch);
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    struct WindowRun
    {
        double drawn = -1, heard = -1, longestGapMs = -1;
    };

    WindowRun runWindow (const std::string& program, const juce::File& folder, const std::string& options)
    {
        const auto timings = juce::File::createTempFile ("timings");
        const auto start = Clock::now();
        std::vector<std::string> arguments { program };

        if (! options.empty())
            arguments.push_back (options);

        arguments.push_back (folder.getFullPathName().toStdString());
        auto launch = quietLaunch (arguments);
        launch.setVariable ("SORVANE_MAP_TIMINGS=" + timings.getFullPathName().toStdString());
        RunningProcess window (launch);
        WindowRun run;

        while (Clock::now() - start < std::chrono::minutes (5))
        {
            const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
            juce::StringArray lines;
            lines.addLines (timings.loadFileAsString());

            for (auto& line : lines)
            {
                if (line.startsWith ("drawn") && run.drawn < 0)
                    run.drawn = seconds;
                else if (line.startsWith ("heard") && run.heard < 0)
                    run.heard = seconds;
                else if (line.startsWith ("longest-gap"))
                    run.longestGapMs = line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();
            }

            if (run.heard >= 0 && run.longestGapMs >= 0)
                break;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        window.end();
        timings.deleteFile();
        return run;
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }
} // namespace

int main (int argc, char** argv)
{
    const auto numFiles = argc > 1 ? std::atoi (argv[1]) : 1000;
    const auto runs = argc > 2 ? std::atoi (argv[2]) : 5;
    const juce::TemporaryFile tempFolder;
    const auto folder = tempFolder.getFile().getChildFile ("Tones");
    writeFolder (folder, numFiles);

    const std::string batch = SORVANE_BATCH_PROGRAM, window = SORVANE_MAP_PROGRAM;
    const auto path = folder.getFullPathName().toStdString();
    std::vector<double> batchFiles, batchPitch, drawn, heardNames, heardPitch, gaps;

    for (int i = 0; i < runs; ++i)
    {
        batchFiles.push_back (secondsOf ({ batch, "--map=files", "--no-pitch-check", "--dry-run", "--quiet", path }));
        batchPitch.push_back (secondsOf ({ batch, "--map=pitch", "--dry-run", "--quiet", path }));
        const auto files = runWindow (window, folder, "--map=files");
        const auto pitch = runWindow (window, folder, "--map=pitch");
        drawn.push_back (files.drawn);
        heardPitch.push_back (pitch.heard);
        gaps.push_back (std::max (files.longestGapMs, pitch.longestGapMs));
    }

    std::printf ("%d files, median of %d runs\n", numFiles, runs);
    std::printf (
        "map drawn from names and chunks: %.3f s; sorvane-batch --map=files --no-pitch-check --dry-run: %.3f s; "
        "ratio %.2f (goal 1.5)\n",
        median (drawn),
        median (batchFiles),
        median (drawn) / median (batchFiles));
    std::printf ("every pitch heard: %.3f s; sorvane-batch --map=pitch --dry-run: %.3f s; ratio %.2f (goal 1.2)\n",
                 median (heardPitch),
                 median (batchPitch),
                 median (heardPitch) / median (batchPitch));
    std::printf ("longest wait of the message thread's timers while heard: %.1f ms (worst run; goal under 50)\n",
                 *std::max_element (gaps.begin(), gaps.end()));
    return 0;
}
