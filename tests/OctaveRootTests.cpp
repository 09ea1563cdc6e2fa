// SPDX-License-Identifier: GPL-3.0-or-later
// A file's own root whole octaves from the pitch its audio sounds: kept where the audio bears
// the octave out, refused where it does not or where the root lies elsewhere.
#include "DiagnosticWords.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"

#include "engine/SampleFileReading.h"
#include "mapping/SampleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace sorvane;

namespace
{
    // A tone as a 16-bit WAV file whose sampler chunk gives the root, read and heard as the
    // program reads it.
    FileNote readSound (const std::vector<float>& sound, unsigned root)
    {
        using namespace SampleFileBytes;
        std::string pcm;

        for (auto sample : sound)
            pcm += littleEndian ((unsigned) (std::uint16_t) (std::int16_t) std::lround (sample * 32767.0), 2);

        const auto bytes = wavFile ({ wavFormatChunk(), riffChunk ("data", pcm), wavSamplerChunk (root, 0, {}) });
        return readSampleFile (std::make_unique<juce::MemoryInputStream> (bytes.data(), bytes.size(), true),
                               Listening::yes);
    }

    FileNote readTone (const SynthesisedSounds::Tone& tone, unsigned root)
    {
        return readSound (SynthesisedSounds::synthesise (tone), root);
    }

    // Two stops drawn together, the lower one quieter, as a 16-foot under a 4-foot: what sounds
    // is the lower's pitch, and the upper's partials are every fourth of it.
    std::vector<float> drawStops (double lower, double upper)
    {
        SynthesisedSounds::Tone low, high;
        low.midi = lower;
        high.midi = upper;
        high.numPartials = 4;
        auto sound = SynthesisedSounds::synthesise (low);
        const auto other = SynthesisedSounds::synthesise (high);

        for (size_t i = 0; i < sound.size() && i < other.size(); ++i)
            sound[i] = 0.4f * sound[i] + 0.6f * other[i];

        return sound;
    }
} // namespace

TEST (OctaveRoots, AFilesRootStandsWholeOctavesFromWhatIsHeardWhereTheAudioBearsItOut)
{
    using SynthesisedSounds::synthesise;
    using SynthesisedSounds::Tone;

    const auto tone = [] (double midi, int numPartials, double evenPartials = 1.0)
    {
        Tone t;
        t.midi = midi;
        t.numPartials = numPartials;
        t.evenPartials = evenPartials;
        return t;
    };

    struct Case
    {
        const char* what;
        std::vector<float> sound;
        unsigned root;
        MapMode mode;
        const char* fileName;
        const char* words; ///< the notice where it stands, the problem where it does not
        bool stands;
    };

    const Case cases[] = {
        { "stops sounding two octaves under the key, their partials on its series",
          drawStops (48, 72),
          72,
          MapMode::files,
          "Organ.wav",
          "its root C5 (72), from its chunk, sounds C3 (48), two octaves under it: kept, as its audio bears out its "
          "chunk's note",
          true },
        { "a harmonic two octaves over the string's key",
          synthesise (tone (76, 6)),
          52,
          MapMode::files,
          "Harmonic.wav",
          "its root E3 (52), from its chunk, sounds E5 (76), two octaves over it: kept, as its audio bears out its "
          "chunk's note",
          true },
        { "a root a fifth off",
          drawStops (48, 72),
          55,
          MapMode::files,
          "Fifth.wav",
          "its root is G3 (55), from its chunk, but it sounds C3 (48)",
          false },
        { "a sine, whose single partial bears out no series below it",
          synthesise (tone (76, 1)),
          52,
          MapMode::files,
          "Sine.wav",
          "its root is E3 (52), from its chunk, but it sounds E5 (76)",
          false },
        { "a name two octaves off",
          drawStops (48, 72),
          48,
          MapMode::names,
          "Organ C5.wav",
          "its root is C5 (72), from its name, but it sounds C3 (48)",
          false },
    };

    for (auto& c : cases)
    {
        MapOptions options;
        options.mode = c.mode;
        const std::vector<SampleReading> readings { { c.fileName, readSound (c.sound, c.root) } };
        const auto map = mapSamples (readings, options);
        const auto severity = c.stands ? Diagnostic::Severity::notice : Diagnostic::Severity::problem;

        EXPECT_EQ (map.lines.size(), c.stands ? 1u : 0u) << c.what;
        EXPECT_EQ (linesOf (map.diagnostics, severity)[0], juce::String (c.fileName) + ": " + c.words) << c.what;

        if (c.stands && ! map.lines.empty())
        {
            EXPECT_EQ (map.lines[0].entry.tuningCents, 0) << c.what << ": tuned as the octave it bears out";
        }
    }
}

TEST (OctaveRoots, NamesAnOctaveOffStillGetTheOctaveHint)
{
    SynthesisedSounds::Tone tone;
    tone.numPartials = 12;
    tone.evenPartials = 3.0;
    std::vector<SampleReading> readings;

    for (const auto& [name, midi] : { std::pair<const char*, double> { "Organ C5.wav", 60 }, { "Organ D5.wav", 62 } })
    {
        tone.midi = midi;
        readings.push_back ({ name, readTone (tone, 0) });
    }

    MapOptions options;
    options.mode = MapMode::names;
    const auto map = mapSamples (readings, options);
    EXPECT_TRUE (map.lines.empty());
    const auto kinds = kindsOf (map.diagnostics, Diagnostic::Severity::problem);
    EXPECT_NE (std::find (kinds.begin(), kinds.end(), Diagnostic::Kind::octaveShift), kinds.end())
        << linesOf (map.diagnostics, Diagnostic::Severity::problem).joinIntoString ("\n");
}
