// SPDX-License-Identifier: GPL-3.0-or-later
// sorvane-batch --recursive --library over 100 folders of 30 WAV files of two seconds each (CD
// quality, 16-bit stereo at 44.1 kHz), run as a whole process, against a floor measured in the
// same run: the same presets made by sorvane-batch without --library, then zip -r -0 (stored, no
// compression) of the same files and presets.

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Together these give 3000 files. A frame here is one moment in both channels, so 88200 frames
    // make two seconds.
    constexpr int numFolders = 100, filesPerFolder = 30, framesPerFile = 2 * 44100;
    // Set once by the setUp step in benchProgram, before the tree is written, and only read
    // afterwards. The benchmark functions get nothing but their state, so they find the folders
    // here.
    juce::File benchRoot, treeRoot;

    // Writes exactly four bytes, lowest first, over what is there. The string must already reach
    // offset + 4, as nothing here makes it longer.
    void putLittleEndian (std::string& bytes, size_t offset, unsigned value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
    }

    // A 16-bit stereo WAV file of a quiet saw wave, so that no file system can make the audio
    // cheaper than it is.
    std::string wavFile (int seed)
    {
        // Two channels of two bytes make four bytes a frame, so 352800 bytes of audio follow the
        // 44 of the header.
        const auto dataSize = 4u * framesPerFile;
        std::string bytes (44 + dataSize, '\0');
        // The length is given outright because the text holds zero bytes, which hold the place of
        // the size written next.
        std::memcpy (bytes.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
        // The RIFF size leaves out its own tag and size field, so a file of 352844 bytes states
        // 352836.
        putLittleEndian (bytes, 4, (unsigned) bytes.size() - 8);
        putLittleEndian (bytes, 16, 16);
        const unsigned char format[] = { 1, 0, 2, 0, 0x44, 0xac, 0, 0, 0x10, 0xb1, 2, 0, 4, 0, 16, 0 };
        std::memcpy (bytes.data() + 20, format, sizeof (format));
        std::memcpy (bytes.data() + 36, "data", 4);
        putLittleEndian (bytes, 40, dataSize);

        for (unsigned frame = 0; frame < framesPerFile; ++frame)
            for (unsigned channel = 0; channel < 2; ++channel)
            {
                // The saw runs from -2000 to 1999. The seed sets its slope, so no two of the 3000
                // files are alike, and the second channel runs 97 steps ahead. With seed 0, frame
                // 1 of channel 1 gives 3 + 97 - 2000 = -1900. The cast comes before the
                // subtraction, which would wrap round if done unsigned.
                const auto value = (int) ((frame * (unsigned) (seed + 3) + channel * 97) % 4000) - 2000;
                bytes[44 + 4 * frame + 2 * channel] = (char) (value & 0xff);
                bytes[44 + 4 * frame + 2 * channel + 1] = (char) ((value >> 8) & 0xff);
            }

        return bytes;
    }

    // Needs treeRoot to exist already, since mkdir makes only the last folder of a path.
    void makeTree()
    {
        for (int folder = 0; folder < numFolders; ++folder)
        {
            const auto base = treeRoot.getFullPathName().toStdString() + "/Instrument " + std::to_string (folder);
            ::mkdir (base.c_str(), 0755);

            for (int i = 0; i < filesPerFolder; ++i)
            {
                // Numbers the files 0 to 2999 across all folders, so that the seed never repeats.
                const auto bytes = wavFile (folder * filesPerFolder + i);
                const auto fd = ::open (
                    (base + "/take " + std::to_string (i) + ".wav").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                benchmark::DoNotOptimize (::write (fd, bytes.data(), bytes.size()));
                ::close (fd);
            }
        }
    }

    // True only for exit status 0. The working folder matters because callers name the tree by the
    // relative path "Orchestra".
    bool runProgram (const std::vector<std::string>& arguments, const juce::File& workingFolder)
    {
        ProcessLaunch launch (arguments);
        launch.workingFolder = workingFolder;
        return runProcess (launch).status == 0;
    }

    void batchWithLibrary (benchmark::State& state)
    {
        for (auto _ : state)
            if (! runProgram (
                    { SORVANE_BATCH_PROGRAM,
                      "--recursive",
                      "--quiet",
                      "--library=" + benchRoot.getChildFile ("Orchestra.dslibrary").getFullPathName().toStdString(),
                      "Orchestra" },
                    benchRoot))
                state.SkipWithError ("sorvane-batch --library failed");
    }

    // Both processes run within one iteration, so the time measured is their sum.
    void floorPresetsThenZip (benchmark::State& state)
    {
        const auto zipFile = benchRoot.getChildFile ("floor.zip");

        for (auto _ : state)
        {
            if (! runProgram ({ SORVANE_BATCH_PROGRAM, "--recursive", "--quiet", "Orchestra" }, benchRoot))
                state.SkipWithError ("sorvane-batch failed");

            // zip updates an archive that exists already, so without this later iterations would
            // measure a different job from the first.
            zipFile.deleteFile();

            if (! runProgram ({ "zip", "-r", "-0", "-q", zipFile.getFullPathName().toStdString(), "Orchestra" },
                              benchRoot))
                state.SkipWithError ("zip failed (is it installed?)");
        }
    }

    // The fixed count becomes part of the reported name, as "/iterations:3". The names given to
    // printRatio below must change with it.
    BENCHMARK (batchWithLibrary)->Unit (benchmark::kMillisecond)->Iterations (3);
    BENCHMARK (floorPresetsThenZip)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

BenchProgram benchProgram()
{
    BenchProgram program;
    program.scratchFolderName = "sorvane-library-bench";
    program.setUp = [] (const juce::File& scratchFolder)
    {
        // The order counts: treeRoot is derived from benchRoot, and makeTree writes into the
        // folder created here.
        benchRoot = scratchFolder;
        treeRoot = benchRoot.getChildFile ("Orchestra");
        treeRoot.createDirectory();
        makeTree();
        return nullptr;
    };
    program.figuresHeading = "Ratio";
    program.printFigures = [] (const RecordingReporter& reporter)
    {
        const auto label = "sorvane-batch --recursive --library, " + std::to_string (numFolders) + " folders of "
                           + std::to_string (filesPerFolder) + " WAV files of 2 s";
        reporter.printRatio (label.c_str(),
                             "batchWithLibrary/iterations:3",
                             "floorPresetsThenZip/iterations:3",
                             "presets, then zip -r -0",
                             "within 1.5x");
    };
    return program;
}
