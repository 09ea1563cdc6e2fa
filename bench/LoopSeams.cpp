// SPDX-License-Identifier: GPL-3.0-or-later
// The loop measure and finder on real recordings: every WAV file below the folders given that
// carries a loop (as bench/sf2-to-wav.py exports a SoundFont's samples with their designers'
// loops). For each it measures the designer's loop as it is, and with its end one frame later
// and one frame earlier; then it takes the loop away and looks for one itself, as
// sorvane-batch --find-loops does, and measures what it finds against the designer's. It prints
// the figures the seam's limits are calibrated on, and the finder's: how many it finds, how many
// clean, how many no worse than the designer's, their lengths and the time a search takes; and
// the time the map's drag of a loop's end takes to snap it. With --each, a line per file too.
//
// Usage: SorvaneLoopSeams [--each] FOLDER...
#include "analysis/LoopFinder.h"
#include "mapping/FileNote.h"
#include "samplefile/SampleAudio.h"
#include "samplefile/SampleFileFacts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace sorvane;

namespace
{
    struct Figures
    {
        std::vector<double> step, stepOfLevel, levelDecibels, spectrum;
        int clicks = 0, clean = 0, count = 0;

        void add (const SeamMeasure& seam)
        {
            step.push_back (seam.step);
            stepOfLevel.push_back (seam.stepOfLevel);
            levelDecibels.push_back (std::abs (seam.levelDecibels));
            spectrum.push_back (seam.spectrum);
            clicks += seam.clicks() ? 1 : 0;
            clean += seam.isClean() ? 1 : 0;
            ++count;
        }
    };

    double percentile (std::vector<double> values, double share)
    {
        if (values.empty())
            return 0;

        std::sort (values.begin(), values.end());
        return values[(size_t) std::min ((double) values.size() - 1, share * (double) values.size())];
    }

    void printFigures (const char* what, const Figures& f)
    {
        std::printf ("%-34s %5d  clicks %5.1f%%  clean %5.1f%%\n",
                     what,
                     f.count,
                     100.0 * f.clicks / std::max (1, f.count),
                     100.0 * f.clean / std::max (1, f.count));

        const std::pair<const char*, const std::vector<double>*> columns[] = {
            { "step (frames out of phase)", &f.step },
            { "step of level", &f.stepOfLevel },
            { "level (dB)", &f.levelDecibels },
            { "spectrum", &f.spectrum },
        };

        for (auto& [name, values] : columns)
            std::printf ("    %-28s median %8.3f   90%% %8.3f   95%% %8.3f   99%% %8.3f\n",
                         name,
                         percentile (*values, 0.5),
                         percentile (*values, 0.9),
                         percentile (*values, 0.95),
                         percentile (*values, 0.99));
    }

    struct Sample
    {
        double rate = 0;
        std::vector<std::vector<float>> channels;
        LoopAudio audio;
        LoopSpan loop;
    };

    std::optional<Sample> readSample (const juce::File& file)
    {
        juce::FileInputStream stream (file);

        if (stream.failedToOpen())
            return {};

        const auto facts = readSampleFileFacts (stream);
        const auto note = takeFileNote (facts);

        if (! note.loop.has_value())
            return {};

        const auto reader = openSampleAudio (facts, stream);

        if (reader == nullptr)
            return {};

        auto channels = readChannels (*reader, 0, reader->lengthInSamples);

        if (! channels.has_value())
            return {};

        Sample sample;
        sample.rate = reader->sampleRate;
        sample.channels = std::move (*channels);
        sample.loop = { note.loop->start, note.loop->end, 0 };

        for (auto& channel : sample.channels)
            sample.audio.channels.push_back (channel.data());

        sample.audio.numFrames = (juce::int64) sample.channels.front().size();
        return sample;
    }
} // namespace

int main (int argc, char** argv)
{
    bool each = false;
    std::vector<juce::File> files;

    for (int i = 1; i < argc; ++i)
    {
        if (std::string (argv[i]) == "--each")
        {
            each = true;
            continue;
        }

        for (auto& file :
             juce::File (juce::String::fromUTF8 (argv[i])).findChildFiles (juce::File::findFiles, true, "*.wav"))
            files.push_back (file);
    }

    std::sort (files.begin(), files.end());
    Figures designers, longer, shorter, found, unrepeated, foundUnrepeated;
    int searched = 0, numFound = 0, noWorse = 0, crossfaded = 0;
    std::vector<double> lengths, seconds, snapSeconds;
    int snapped = 0;
    const char* const outcomes[] = { "found", "silent", "decays", "too short" };
    int why[4] = {};

    for (auto& file : files)
    {
        const auto sample = readSample (file);

        if (! sample.has_value())
            continue;

        const auto& audio = sample->audio;
        auto loop = sample->loop;
        const auto period = hearPeriod (audio, loop.start, loop.end, sample->rate);
        const auto designer = measureSeam (audio, loop, period);

        if (! designer.has_value())
            continue;

        designers.add (*designer);

        // The export plays a short sample's loop on until it lasts 2.5 s, so that the audio after
        // such a loop's end is its start again, and its seam is perfect by construction.
        auto repeated = loop.end + 64 < audio.numFrames;

        for (juce::int64 j = 0; repeated && j < 64; ++j)
            for (auto* channel : audio.channels)
                repeated = repeated && channel[loop.start + j] == channel[loop.end + 1 + j];

        if (! repeated)
            unrepeated.add (*designer);

        if (const auto seam = measureSeam (audio, { loop.start, loop.end + 1, 0 }, period))
            longer.add (*seam);

        if (const auto seam = measureSeam (audio, { loop.start, loop.end - 1, 0 }, period))
            shorter.add (*seam);

        // A drag of the loop's end let go a third of a period past the designer's, as the map's
        // waveform snaps it on each step of the drag, on the message thread.
        const auto snapStarted = std::chrono::steady_clock::now();
        snapped += findNearestCleanEnd (audio, loop, loop.end + std::lround (period / 3.0), period).has_value() ? 1 : 0;
        snapSeconds.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - snapStarted).count());

        // The designer's loop taken away: only the audio is left to search.
        const auto started = std::chrono::steady_clock::now();
        const auto search = findLoop (audio, sample->rate);
        seconds.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count());
        ++searched;
        ++why[(int) search.outcome];

        if (search.outcome == LoopSearch::Outcome::found)
        {
            ++numFound;
            found.add (search.seam);

            if (! repeated)
                foundUnrepeated.add (search.seam);
            noWorse += search.seam.getClickScore() <= designer->getClickScore() || search.seam.isClean() ? 1 : 0;
            crossfaded += search.loop.crossfade > 0 ? 1 : 0;
            lengths.push_back ((double) search.loop.getLength() / sample->rate);
        }

        if (each)
            std::printf ("%s\tdesigner %lld-%lld step %.2f of level %.3f level %.2f spectrum %.3f\t%s%s\n",
                         file.getFullPathName().toRawUTF8(),
                         (long long) loop.start,
                         (long long) loop.end,
                         designer->step,
                         designer->stepOfLevel,
                         designer->levelDecibels,
                         designer->spectrum,
                         outcomes[(int) search.outcome],
                         search.outcome == LoopSearch::Outcome::found
                             ? (" " + std::to_string (search.loop.start) + "-" + std::to_string (search.loop.end)
                                + " step " + std::to_string (search.seam.step) + " crossfade "
                                + std::to_string (search.loop.crossfade))
                                   .c_str()
                             : "");
    }

    std::printf ("Seams of %d looped samples (limits: step %.2f with %.3f of the level, %.1f dB, spectrum %.2f)\n",
                 designers.count,
                 SeamLimits::step,
                 SeamLimits::stepOfLevel,
                 SeamLimits::levelDecibels,
                 SeamLimits::spectrum);
    printFigures ("the designers' loops", designers);
    printFigures ("  of them, not played on by the export", unrepeated);
    printFigures ("their ends one frame later", longer);
    printFigures ("their ends one frame earlier", shorter);
    std::printf ("\nLoops looked for with the designers' taken away: %d\n", searched);

    for (int i = 1; i < 4; ++i)
        std::printf ("    none, %-10s %5d\n", outcomes[i], why[i]);

    printFigures ("found", found);
    printFigures ("  in samples not played on", foundUnrepeated);
    std::printf ("    no worse than the designer's: %d of %d (%.1f%%); crossfaded: %d\n",
                 noWorse,
                 numFound,
                 100.0 * noWorse / std::max (1, numFound),
                 crossfaded);
    std::printf ("    length (s): median %.2f, 10%% %.2f, 90%% %.2f\n",
                 percentile (lengths, 0.5),
                 percentile (lengths, 0.1),
                 percentile (lengths, 0.9));
    std::printf ("    search time per sample (ms): median %.1f, 90%% %.1f, most %.1f\n",
                 1000.0 * percentile (seconds, 0.5),
                 1000.0 * percentile (seconds, 0.9),
                 1000.0 * percentile (seconds, 1.0));
    std::printf (
        "\nA drag's snap of the loop's end, a third of a period off the designer's (goal: most within 16 ms)\n");
    std::printf ("    snapped to a clean seam: %d of %d; time per step (ms): median %.2f, 90%% %.2f, most %.2f\n",
                 snapped,
                 (int) snapSeconds.size(),
                 1000.0 * percentile (snapSeconds, 0.5),
                 1000.0 * percentile (snapSeconds, 0.9),
                 1000.0 * percentile (snapSeconds, 1.0));
    return 0;
}
