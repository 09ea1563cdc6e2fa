// SPDX-License-Identifier: GPL-3.0-or-later
// A folder's choices file read and applied: 1,000 samples (125 notes of eight velocity layers, as
// their names give them), each with a level, a pan and a tuning chosen. In the process, the file
// read from disk and the plan made from readings already made, against the same plan made without
// the file; and as a whole run, sorvane-batch writing the folder's preset from its WAV files with
// the file, against the same run with --no-choices.

#include "engine/FolderChoices.h"
#include "engine/MappedFolderJob.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace sorvane;

namespace
{
    constexpr int numSamples = 1000;
    juce::File folder;
    FolderContents contents;
    std::vector<SampleReading> readings;

    // A 16-bit mono WAV file of 400 silent frames at 44.1 kHz.
    std::string makeWav()
    {
        // Two bytes a frame: 800 bytes of data, 844 with the 44 of the header.
        constexpr unsigned frames = 400, dataSize = 2 * frames;
        std::string bytes (44 + dataSize, '\0');
        // Writes a 32-bit value lowest byte first, as WAV needs, whatever the machine's own order.
        // 836 is 0x344 and becomes 44 03 00 00.
        const auto put = [&bytes] (size_t at, unsigned value)
        {
            for (int i = 0; i < 4; ++i)
                bytes[at + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
        };
        // Copied by count, since the literal holds NULs that a string copy would stop at. They
        // keep the place of the size, which the next line fills in.
        std::memcpy (bytes.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
        // The RIFF size leaves out the tag and the size field themselves: 844 - 8 = 836.
        put (4, (unsigned) bytes.size() - 8);
        put (16, 16);
        const unsigned char format[] = { 1, 0, 1, 0, 0x44, 0xac, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0 };
        std::memcpy (bytes.data() + 20, format, sizeof (format));
        std::memcpy (bytes.data() + 36, "data", 4);
        put (40, dataSize);
        return bytes;
    }

    juce::String sampleName (int i)
    {
        // The remainder picks the note and the quotient the layer, so each i below 1,000 has a
        // name of its own. 130 gives note 5 and "v2".
        return "Piano " + getNoteName (i % 125, MiddleC::c4) + " v" + juce::String (i / 125 + 1) + ".wav";
    }

    // Fills the listing, the readings, the WAV files and the choices under the same names, so that
    // they match. It appends to the globals, so it must run just once, before the benchmarks.
    void makeFolder (const juce::File& scratch)
    {
        folder = scratch.getChildFile ("Piano");
        folder.createDirectory();
        FolderChoices choices;
        choices.mode = MapMode::names;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto name = sampleName (i);
            contents.samplePaths.add (folder.getChildFile (name).getFullPathName());

            // Filled in by hand for the in-process plans; its frame count is independent of the
            // 400 frames in the file on disk, which the whole runs use.
            SampleReading reading { name, {} };
            const auto wav = makeWav();
            folder.getChildFile (name).replaceWithData (wav.data(), wav.size());
            reading.file.opened = true;
            reading.file.numFrames = 44100;
            readings.push_back (std::move (reading));

            auto& choice = choices.sampleChoices[name];
            // The three cycles have different lengths, so the combinations vary from sample to
            // sample. Sample 100 gets -4.0 dB, pan -2 and 6 cents.
            choice.volumeDecibels = -0.1 * (i % 60);
            choice.pan = (i % 41) - 20;
            choice.tuningCents = (i % 21) - 10;
        }

        // The listing and its readings in code-point order, as a folder lists them.
        contents.samplePaths.sort (false);
        // Must give the same order as the paths above, so that each reading stands at its path's
        // place. The paths share one folder, so sorting them whole sorts them by name.
        std::sort (readings.begin(),
                   readings.end(),
                   [] (const SampleReading& a, const SampleReading& b) { return a.fileName.compare (b.fileName) < 0; });
        writeFolderChoices (folder, choices);
    }

    // The same mapping as the flags runBatch passes, so that the in-process and whole-run figures
    // are of the same work.
    MapOptions getOptions()
    {
        MapOptions options;
        options.mode = MapMode::names;
        options.checkPitch = false;
        return options;
    }

    void planWithChoicesFile (benchmark::State& state)
    {
        for (auto _ : state)
        {
            // Inside the timed loop on purpose: reading the file is part of the cost being
            // measured.
            const auto mapping = takeFolderChoices (folder, getOptions(), GivenOptions {}, true);
            const auto plan = planMappedFolder (folder, contents, readings, mapping.options);

            // Both counts are checked, because a plan made without the choices would have all its
            // lines too and would pass for a fast result.
            if (plan.lines.size() != (size_t) numSamples || mapping.options.sampleChoices.size() != (size_t) numSamples)
                state.SkipWithError ("the choices were not applied");

            benchmark::DoNotOptimize (plan);
        }
    }

    // Differs from planWithChoicesFile only in leaving out takeFolderChoices, so the ratio of the
    // two is the cost of the choices.
    void planWithoutChoices (benchmark::State& state)
    {
        for (auto _ : state)
        {
            const auto plan = planMappedFolder (folder, contents, readings, getOptions());

            if (plan.lines.size() != (size_t) numSamples)
                state.SkipWithError ("the plan has not every sample");

            benchmark::DoNotOptimize (plan);
        }
    }

    // The two variants differ in a single flag. Any exit status but zero counts as a failure, and
    // the benchmarks then report an error instead of a time.
    bool runBatch (bool withChoices)
    {
        std::vector<std::string> arguments { SORVANE_BATCH_PROGRAM, "--map=names", "--no-pitch-check", "--quiet" };

        if (! withChoices)
            arguments.push_back ("--no-choices");

        arguments.push_back (folder.getFullPathName().toStdString());
        ProcessLaunch launch (arguments);
        const auto status = runProcess (launch).status;
        // Without its choices, the names alone place every sample too.
        return status == 0;
    }

    void batchWithChoicesFile (benchmark::State& state)
    {
        for (auto _ : state)
            if (! runBatch (true))
                state.SkipWithError ("sorvane-batch failed");
    }

    void batchWithoutChoices (benchmark::State& state)
    {
        for (auto _ : state)
            if (! runBatch (false))
                state.SkipWithError ("sorvane-batch --no-choices failed");
    }

    // The repetitions and iterations become part of the names the reporter looks up, such as
    // "planWithChoicesFile/repeats:5". Change them here and the names in benchProgram must change
    // too.
    BENCHMARK (planWithChoicesFile)->Unit (benchmark::kMillisecond)->Repetitions (5);
    BENCHMARK (planWithoutChoices)->Unit (benchmark::kMillisecond)->Repetitions (5);
    BENCHMARK (batchWithChoicesFile)->Unit (benchmark::kMillisecond)->Iterations (3)->Repetitions (5);
    BENCHMARK (batchWithoutChoices)->Unit (benchmark::kMillisecond)->Iterations (3)->Repetitions (5);
} // namespace

BenchProgram benchProgram()
{
    BenchProgram program;
    program.scratchFolderName = "sorvane-choices-bench";
    program.setUp = [] (const juce::File& scratchFolder)
    {
        // Writes all the files before any timing starts. Nothing has to stay alive for the run,
        // hence the null.
        makeFolder (scratchFolder);
        return nullptr;
    };
    program.figuresHeading = "Ratio";
    program.printFigures = [] (const RecordingReporter& reporter)
    {
        reporter.printRatio ("a plan of 1,000 samples with its choices file read and applied",
                             "planWithChoicesFile/repeats:5",
                             "planWithoutChoices/repeats:5",
                             "the same plan without it",
                             "within 1.05x");
        // Set against the run with --no-choices, so that starting the process and reading the WAV
        // files weigh on both sides.
        reporter.printRatio ("sorvane-batch --map=names of the folder of 1,000 WAV files with its choices file",
                             "batchWithChoicesFile/iterations:3/repeats:5",
                             "batchWithoutChoices/iterations:3/repeats:5",
                             "with --no-choices",
                             "within 1.05x");
    };
    return program;
}
