// SPDX-License-Identifier: GPL-3.0-or-later
// One note as the reference synthesiser rendered it against the same note rendered from the
// imported preset: the pitch each sounds (by the pitch detection), in cents from the note, and
// the level of each (RMS of both channels, in dBFS), over the same window after the attack.
//
// Usage: SorvaneSoundFontCompare REFERENCE.wav OURS.wav NOTE [SECONDS]
//        SECONDS: where the note starts in REFERENCE.wav (0 unless given)
//        SorvaneSoundFontCompare --loops FOLDER
// The second form measures the seam of every loop the presets in FOLDER give (analysis/LoopSeam,
// at the period of each line's root) and prints the loops, those that click and the worst, by
// line and with each loop (a sample's, from a start to an end) counted once.
// Prints: reference-cents ours-cents reference-dB ours-dB ("-" for a pitch not found).
#include "analysis/LoopSeam.h"
#include "analysis/PitchDetection.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <set>
#include <tuple>

namespace
{
    struct Heard
    {
        std::optional<double> cents;
        double decibels = -200;
    };

    Heard hear (const juce::File& file, int note, double offset = 0)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        Heard heard;

        if (reader == nullptr)
            return heard;

        // From 50 ms to 550 ms: past the attack, before the shortest release.
        const auto rate = reader->sampleRate;
        const auto start = (int) (0.05 * rate), length = (int) (0.5 * rate);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, start + length);
        audio.clear();
        const auto first = (juce::int64) (offset * rate);
        reader->read (
            &audio,
            0,
            (int) juce::jlimit ((juce::int64) 0, (juce::int64) (start + length), reader->lengthInSamples - first),
            first,
            true,
            true);
        std::vector<float> mono ((size_t) length);
        double sum = 0;

        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < length; ++i)
            {
                const auto x = audio.getSample (c, start + i);
                mono[(size_t) i] += x / (float) audio.getNumChannels();
                sum += (double) x * x;
            }

        heard.decibels = 10 * std::log10 (juce::jmax (1e-20, sum / (length * juce::jmax (1, audio.getNumChannels()))));

        if (const auto pitch = sorvane::detectPitch (mono.data(), length, rate))
        {
            // The pitch nearest the note, an octave either way counted as the note itself.
            auto cents = (pitch->note - note) * 100 + pitch->cents;

            while (cents > 600)
                cents -= 1200;

            while (cents < -600)
                cents += 1200;

            heard.cents = cents;
        }

        return heard;
    }

    std::string show (const std::optional<double>& value)
    {
        return value.has_value() ? juce::String (*value, 2).toStdString() : "-";
    }
} // namespace

namespace
{
    juce::String attribute (const juce::String& line, const char* name)
    {
        return line.fromFirstOccurrenceOf (juce::String (" ") + name + "= \"", false, false)
            .upToFirstOccurrenceOf ("\"", false, false);
    }

    int measureLoops (const juce::File& folder)
    {
        std::map<juce::String, juce::AudioBuffer<float>> samples;
        std::map<juce::String, double> rates;
        juce::WavAudioFormat wav;
        int loops = 0, clicking = 0, clickingOneLater = 0;
        std::set<std::tuple<juce::String, juce::int64, juce::int64>> distinct;
        int distinctClicking = 0, distinctClickingOneLater = 0;
        double worst = 0;

        for (auto& preset : folder.findChildFiles (juce::File::findFiles, false, "*.dspreset"))
        {
            juce::StringArray lines;
            lines.addLines (preset.loadFileAsString());

            for (auto& line : lines)
            {
                if (! line.contains ("loopStart= ") || ! line.contains ("loopEnabled= \"true\""))
                    continue;

                const auto path = attribute (line, "path");

                if (samples.count (path) == 0)
                {
                    std::unique_ptr<juce::AudioFormatReader> reader (
                        wav.createReaderFor (folder.getChildFile (path).createInputStream().release(), true));
                    auto& audio = samples[path];

                    if (reader != nullptr)
                    {
                        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
                        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
                        rates[path] = reader->sampleRate;
                    }
                }

                const auto& audio = samples[path];
                const sorvane::LoopAudio loopAudio { { audio.getReadPointer (0) }, 0, audio.getNumSamples() };
                const auto root = attribute (line, "rootNote").getIntValue();
                const auto period = rates[path] / (440.0 * std::pow (2.0, (root - 69) / 12.0));
                const sorvane::LoopSpan span { attribute (line, "loopStart").getLargeIntValue(),
                                               attribute (line, "loopEnd").getLargeIntValue(),
                                               0 };

                // Each loop counted once as well: a zone split a line a key repeats its loop.
                const auto isNew = distinct.insert ({ path, span.start, span.end }).second;

                if (const auto seam = sorvane::measureSeam (loopAudio, span, period))
                {
                    ++loops;
                    clicking += seam->clicks() ? 1 : 0;
                    distinctClicking += isNew && seam->clicks() ? 1 : 0;
                    worst = juce::jmax (worst, seam->getClickScore());
                }

                // The end the format's own loop end would give, read as Decent Sampler's.
                if (const auto later = sorvane::measureSeam (loopAudio, { span.start, span.end + 1, 0 }, period))
                {
                    clickingOneLater += later->clicks() ? 1 : 0;
                    distinctClickingOneLater += isNew && later->clicks() ? 1 : 0;
                }
            }
        }

        std::cout << loops << " loops measured, " << clicking << " clicking, worst click score "
                  << juce::String (worst, 2) << "; with each end one frame later, " << clickingOneLater
                  << " clicking; of the " << distinct.size() << " loops told apart by sample, start and end, "
                  << distinctClicking << " clicking, " << distinctClickingOneLater << " one frame later\n";
        return 0;
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--loops")
        return measureLoops (juce::File (juce::String::fromUTF8 (argv[2])));

    if (argc != 4 && argc != 5)
    {
        std::cerr << "usage: SorvaneSoundFontCompare REFERENCE.wav OURS.wav NOTE [SECONDS]\n";
        return 2;
    }

    const auto note = juce::String (argv[3]).getIntValue();
    const auto reference = hear (
        juce::File (juce::String::fromUTF8 (argv[1])), note, argc == 5 ? juce::String (argv[4]).getDoubleValue() : 0.0);
    const auto ours = hear (juce::File (juce::String::fromUTF8 (argv[2])), note);
    std::cout << show (reference.cents) << " " << show (ours.cents) << " " << juce::String (reference.decibels, 2)
              << " " << juce::String (ours.decibels, 2) << "\n";
    return 0;
}
