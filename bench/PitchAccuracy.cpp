// SPDX-License-Identifier: GPL-3.0-or-later
// How well the pitch detection finds the notes of instruments, measured on tones the tests' own
// helper synthesises with a known pitch (MIDI 21 to 108, each a few cents off, plain, without or
// with a weak fundamental, with a piano's stretched partials, vibrato, an attack and a decay, or
// in noise) and on sounds without a pitch (noise bursts, cymbals, clicks, silence). For each of
// aubio's methods it prints the share of pitched fixtures whose root is exactly right, the spread
// of the cents error, how many unpitched fixtures wrongly got a pitch, and how many of the names
// shifted by an octave the check would catch; the method sorvane-batch uses is marked.
//
// Usage: SorvanePitchAccuracy [METHOD[:CONFIDENCE]...]   (all of them by default)
#include "SynthesisedSounds.h"

#include "analysis/PitchDetection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace sorvane;

using namespace SynthesisedSounds;

namespace
{
    struct Fixture
    {
        std::string what;
        std::vector<float> samples;
        double midi = -1; ///< -1 for a sound without a pitch
    };

    std::vector<Fixture> makeFixtures()
    {
        std::vector<Fixture> fixtures;
        const char* const variants[] = { "plain",   "no fundamental", "weak fundamental", "stretched", "vibrato",
                                         "plucked", "noisy",          "very noisy" };

        for (int note = 21; note <= 108; ++note)
        {
            for (int v = 0; v < (int) std::size (variants); ++v)
            {
                Tone tone;
                // A few cents off, differently for each fixture, up to 45 either way.
                tone.midi = note + (((note * 7 + v * 13) % 91) - 45) / 100.0;
                tone.seconds = 1.5;

                switch (v)
                {
                    case 1:
                        tone.fundamental = 0;
                        break;
                    case 2:
                        tone.fundamental = 0.15;
                        break;
                    case 3:
                        tone.stretch = 0.00002 * std::pow (2.0, (note - 21) / 12.0);
                        break; // more in the treble, as a piano's
                    case 4:
                        tone.vibratoCents = 25;
                        break;
                    case 5:
                        tone.attackNoise = 0.8;
                        tone.decaySeconds = 1.5;
                        break;
                    case 6:
                        tone.noise = 0.05;
                        break;
                    case 7:
                        tone.noise = 0.15;
                        break;
                    default:
                        break;
                }

                fixtures.push_back ({ std::to_string (note) + " " + variants[v],
                                      synthesise (tone, (std::uint32_t) (note * 31 + v)),
                                      tone.midi });
            }
        }

        for (std::uint32_t seed = 1; seed <= 12; ++seed)
        {
            fixtures.push_back (
                { "noise burst " + std::to_string (seed), noise (1.0, 0.2 + 0.06 * seed, 0.1 + 0.1 * seed, seed), -1 });
            fixtures.push_back ({ "cymbal " + std::to_string (seed), noise (2.0, 0.5, 1.0 + seed, 100 + seed), -1 });
        }

        for (int rate : { 1, 2, 4, 8 }) // slow enough to be a rhythm, not a buzz with a pitch of its own
            fixtures.push_back ({ "clicks " + std::to_string (rate), clicks (2.0, rate), -1 });

        fixtures.push_back ({ "silence", std::vector<float> (88200, 0.0f), -1 });
        return fixtures;
    }

    double percentile (std::vector<double> values, double share)
    {
        if (values.empty())
            return 0;

        std::sort (values.begin(), values.end());
        return values[(size_t) std::min ((double) values.size() - 1, share * (double) values.size())];
    }

    void measure (const std::string& choice, const std::vector<Fixture>& fixtures)
    {
        PitchDetectionSettings settings;
        const auto method = choice.substr (0, choice.find (':'));
        settings.method = method.c_str();

        if (choice.find (':') != std::string::npos)
            settings.minConfidence = std::stod (choice.substr (choice.find (':') + 1));

        const auto isTheOneUsed = method == PitchDetectionSettings().method
                                  && settings.minConfidence == PitchDetectionSettings().minConfidence;
        int pitchedTotal = 0, exact = 0, wronglyRefused = 0, within5 = 0, caught = 0, unpitchedTotal = 0,
            wronglyPitched = 0;
        std::vector<double> errors;
        std::vector<std::string> misses;

        for (auto& fixture : fixtures)
        {
            const auto pitch = detectPitch (fixture.samples.data(), (int) fixture.samples.size(), sampleRate, settings);

            if (fixture.midi < 0)
            {
                ++unpitchedTotal;

                if (pitch.has_value())
                {
                    ++wronglyPitched;
                    misses.push_back (fixture.what + " got " + std::to_string (pitch->note));
                }

                continue;
            }

            ++pitchedTotal;
            const auto nearest = (int) std::lround (fixture.midi);

            // The check refutes a root that lies more than 70 cents from the pitch (and from the
            // octave below, where the audio bears that out too): a name an octave off is caught
            // where that holds for it, and a right name wrongly refused where it holds for the
            // right root.
            const auto heard = pitch.has_value() ? pitch->note + pitch->cents / 100.0 : 0.0;
            const auto refutes = [&] (double root)
            {
                return pitch.has_value() && std::abs (heard - root) > 0.7
                       && ! (pitch->mayBeOctaveLower && std::abs (heard - 12 - root) <= 0.7);
            };

            if (refutes (nearest + 12) && refutes (nearest - 12))
                ++caught;
            else if (pitch.has_value())
                misses.push_back (fixture.what + ": a name an octave " + (refutes (nearest + 12) ? "low" : "high")
                                  + " would not be caught");

            if (refutes (nearest))
                ++wronglyRefused;

            if (! pitch.has_value() || pitch->note != nearest)
            {
                misses.push_back (fixture.what
                                  + (pitch.has_value() ? " got " + std::to_string (pitch->note) : " got no pitch"));
                continue;
            }

            ++exact;
            const auto error = std::abs (pitch->cents - (fixture.midi - nearest) * 100.0);
            errors.push_back (error);
            within5 += error <= 5.0 ? 1 : 0;
        }

        std::printf (
            "%-12s%s root exact %5.1f%%  cents within 5: %5.1f%%  |error| median %.2f, 95%% %.2f, max %.2f  unpitched given a pitch %d of %d  octave-off names caught %5.1f%%  right names refused %d\n",
            choice.c_str(),
            isTheOneUsed ? "*" : " ",
            100.0 * exact / pitchedTotal,
            100.0 * within5 / pitchedTotal,
            percentile (errors, 0.5),
            percentile (errors, 0.95),
            errors.empty() ? 0.0 : *std::max_element (errors.begin(), errors.end()),
            wronglyPitched,
            unpitchedTotal,
            100.0 * caught / pitchedTotal,
            wronglyRefused);

        for (size_t i = 0; i < misses.size() && i < (std::getenv ("SORVANE_ALL_MISSES") != nullptr ? misses.size() : 8);
             ++i)
            std::printf ("          miss: %s\n", misses[i].c_str());

        if (misses.size() > 8)
            std::printf ("          ... and %zu more\n", misses.size() - 8);
    }
} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> methods;

    for (int i = 1; i < argc; ++i)
        methods.push_back (argv[i]);

    if (methods.empty())
        methods = { "yinfft", "yin", "yinfast", "mcomb", "fcomb", "specacf", "schmitt" };

    std::printf ("Making the fixtures...\n");
    const auto fixtures = makeFixtures();
    std::printf ("%zu fixtures; * marks the method sorvane-batch uses\n", fixtures.size());

    for (auto& method : methods)
        measure (method, fixtures);

    return 0;
}
