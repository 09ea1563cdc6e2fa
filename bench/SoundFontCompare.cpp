// SPDX-License-Identifier: GPL-3.0-or-later
// One note as the reference synthesiser rendered it against the same note rendered from the
// imported preset: the pitch each sounds (by the pitch detection), in cents from the note, and
// the level of each (RMS of both channels, in dBFS), over the same window after the attack.
//
// Usage: SorvaneSoundFontCompare REFERENCE.wav OURS.wav NOTE [SECONDS]
//        SECONDS: where the note starts in REFERENCE.wav (0 unless given)
// Prints: reference-cents ours-cents reference-dB ours-dB ("-" for a pitch not found).
#include "analysis/PitchDetection.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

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

int main (int argc, char** argv)
{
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
