// SPDX-License-Identifier: GPL-3.0-or-later
// sorvane-batch --recursive --map=files over 1,000 folders of 100 WAV files, each with its sampler
// chunk after the audio data (a note, a pitch fraction and a forward loop, as a sustained
// instrument's samples carry), run as a whole process, against a floor measured in the same run:
// a plain loop doing the same directory reads, reading each file's chunk headers by seeking (the
// least any reader of the note must do), and making the same safe, synced replace of the preset.

#include "engine/MappedFolderJob.h"
#include "engine/SampleFileReading.h"
#include "files/PresetFileWriter.h"
#include "preset/PresetTemplate.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;

namespace
{
    constexpr int numFolders = 1000, filesPerFolder = 100, framesPerFile = 400;
    juce::File treeRoot;

    std::string folderPath (int index)
    {
        return treeRoot.getFullPathName().toStdString() + "/Instrument " + std::to_string (index);
    }

    void putLittleEndian (std::string& bytes, size_t offset, unsigned value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
    }

    // A 16-bit mono WAV file: format chunk, silent audio, then a sampler chunk with the note, a
    // pitch fraction of an eighth of a semitone and one forward loop over most of the audio.
    std::string wavWithNote (unsigned note)
    {
        const auto dataSize = 2u * framesPerFile;
        std::string bytes (12 + 24 + 8 + dataSize + 8 + 36 + 24, '\0');
        std::memcpy (bytes.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
        putLittleEndian (bytes, 4, (unsigned) bytes.size() - 8);
        putLittleEndian (bytes, 16, 16);
        const unsigned char format[] = { 1, 0, 1, 0, 0x44, 0xac, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0 };
        std::memcpy (bytes.data() + 20, format, sizeof (format));
        std::memcpy (bytes.data() + 36, "data", 4);
        putLittleEndian (bytes, 40, dataSize);
        const auto sampler = 44 + dataSize;
        std::memcpy (bytes.data() + sampler, "smpl", 4);
        putLittleEndian (bytes, sampler + 4, 36 + 24);
        putLittleEndian (bytes, sampler + 8 + 12, note);
        putLittleEndian (bytes, sampler + 8 + 16, 0x20000000u);
        putLittleEndian (bytes, sampler + 8 + 28, 1); // one loop record: id 0, type 0 (forward)
        putLittleEndian (bytes, sampler + 8 + 36 + 8, 10);
        putLittleEndian (bytes, sampler + 8 + 36 + 12, framesPerFile - 10);
        return bytes;
    }

    void makeTree()
    {
        for (int folder = 0; folder < numFolders; ++folder)
        {
            const auto base = folderPath (folder);
            ::mkdir (base.c_str(), 0755);

            for (int i = 0; i < filesPerFolder; ++i)
            {
                const auto bytes = wavWithNote ((unsigned) (20 + i));
                const auto fd = ::open (
                    (base + "/take " + std::to_string (i) + ".wav").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                benchmark::DoNotOptimize (::write (fd, bytes.data(), bytes.size()));
                ::close (fd);
            }
        }
    }

    // With the pitch check (the default) or, with state.range (0) set, without it.
    void batchProcess (benchmark::State& state)
    {
        const std::vector<std::string> arguments { SORVANE_BATCH_PROGRAM,
                                                   "--recursive",
                                                   "--map=files",
                                                   "--quiet",
                                                   state.range (0) != 0 ? "--no-pitch-check" : "--quiet",
                                                   treeRoot.getFullPathName().toStdString() };

        for (auto _ : state)
        {
            const auto status = runProcess (ProcessLaunch (arguments)).status;

            if (status < 0)
                state.SkipWithError ("sorvane-batch did not run");
            else if (status != 0)
                state.SkipWithError ("sorvane-batch failed");
        }
    }

    // The note of one file, found by reading the RIFF header and then each chunk's header in turn,
    // seeking over the bodies, as the least a reader could do.
    int readNoteBySeeking (const std::string& path)
    {
        const auto fd = ::open (path.c_str(), O_RDONLY);
        unsigned char header[12];
        int note = -1;

        if (fd >= 0 && ::pread (fd, header, 12, 0) == 12)
        {
            for (off_t position = 12;;)
            {
                unsigned char chunk[8 + 16];

                if (::pread (fd, chunk, 8, position) != 8)
                    break;

                const auto size = (off_t) (chunk[4] | (chunk[5] << 8) | (chunk[6] << 16) | ((unsigned) chunk[7] << 24));

                if (std::memcmp (chunk, "smpl", 4) == 0 && ::pread (fd, chunk + 8, 16, position + 8) == 16)
                {
                    note = chunk[8 + 12];
                    break;
                }

                position += 8 + size + (size & 1);
            }
        }

        ::close (fd);
        return note;
    }

    void floorReadSeekAndReplace (benchmark::State& state)
    {
        // Every folder holds the same notes, so one document stands for all of them.
        const auto first = juce::File (folderPath (0));
        const auto plan = makeMappedPreset (first,
                                            readFolderContents (first),
                                            { MapMode::files, MiddleC::c4, true, true, false },
                                            presetTemplateText,
                                            Writing::planOnly);
        const auto bytes = toCrLfUtf8 (buildPresetDocument (getEntries (plan.lines), presetTemplateText).text);
        const auto root = treeRoot.getFullPathName().toStdString();

        const auto readFolder = [] (const std::string& path, bool readNotes)
        {
            int sum = 0;

            if (auto* dir = ::opendir (path.c_str()))
            {
                while (auto* entry = ::readdir (dir))
                    if (readNotes && entry->d_type == DT_REG)
                        sum += readNoteBySeeking (path + "/" + entry->d_name);

                ::closedir (dir);
            }

            return sum;
        };

        for (auto _ : state)
        {
            benchmark::DoNotOptimize (readFolder (root, false));

            for (int folder = 0; folder < numFolders; ++folder)
            {
                const auto path = folderPath (folder);
                benchmark::DoNotOptimize (readFolder (path, true));

                // The safe replace: a new file, synced, renamed over the old one, the folder synced.
                const auto temp = path + "/.floor.tmp";
                const auto fd = ::open (temp.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                benchmark::DoNotOptimize (::write (fd, bytes.getData(), bytes.getSize()));
                ::fsync (fd);
                ::close (fd);
                ::rename (temp.c_str(), (path + "/floor.out").c_str());
                const auto dirFd = ::open (path.c_str(), O_RDONLY | O_DIRECTORY);
                ::fsync (dirFd);
                ::close (dirFd);
            }
        }
    }

    BENCHMARK (batchProcess)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);
    BENCHMARK (floorReadSeekAndReplace)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

BenchProgram benchProgram()
{
    BenchProgram program;
    program.scratchFolderName = "sorvane-map-bench";
    program.setUp = [] (const juce::File& scratchFolder)
    {
        treeRoot = scratchFolder.getChildFile ("Orchestra");
        treeRoot.createDirectory();
        makeTree();
        return nullptr;
    };
    program.figuresHeading = "Ratio";
    program.printFigures = [] (const RecordingReporter& reporter)
    {
        const auto label = "sorvane-batch --recursive --map=files, " + std::to_string (numFolders) + " folders of "
                           + std::to_string (filesPerFolder) + " WAV files";
        reporter.printRatio ((label + ", without the pitch check").c_str(),
                             "batchProcess/1/iterations:3",
                             "floorReadSeekAndReplace/iterations:3",
                             "floor",
                             "within 1.3x");
        reporter.printRatio ((label + ", the pitch check's cost").c_str(),
                             "batchProcess/0/iterations:3",
                             "batchProcess/1/iterations:3",
                             "without it",
                             "(none)");
    };
    return program;
}
