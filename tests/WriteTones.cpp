// SPDX-License-Identifier: GPL-3.0-or-later
// Writes tones of the tests' own helper as WAV files (FLAC files, for names ending in .flac), for
// the scripts that need samples with a pitch, a loudness, a silence or a loop (the Windows build's
// comparison of its bytes with Linux's); and the tests' tiny SoundFont (tests/TinySoundFont.h).
// Usage: SorvaneWriteTones FILE TONE [FILE TONE]...
//   TONE is SOUND[,KEY=VALUE]...
//   SOUND is MIDI[/EVEN][@ROOT]: a MIDI note that may have a fraction (60.3); its even partials
//   EVEN times as loud as a plain tone's, as an organ's 8-foot stop drawn with its 16-foot makes
//   them (48/3); and a WAV file's smpl chunk giving ROOT as its note (48/3@60). Or hit[@ROOT]:
//   white noise, as a drum's.
//   KEY is seconds (its length: 0.6), level (a hit's: 0.3), decay (seconds to fall by 60 dB; a
//   tone's 0 sustains, a hit's 0.15), vibrato (cents), seed (a hit's noise), silence (seconds of
//   silence before the sound) or loop (FIRST-LAST, frames of a forward loop in the smpl chunk).
//   Or TONE is tiny-font, or tiny-font-24 for it with its sm24 chunk: the SoundFont, as it is.
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TinySoundFont.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
    // A tone's WAV or FLAC file, as the usage above describes it.
    std::string toneBytes (const std::string& sound, std::map<std::string, std::string>& given, const std::string& name)
    {
        const auto number = [&given] (const char* key, double otherwise)
        { return given.count (key) != 0 ? std::atof (given[key].c_str()) : otherwise; };

        std::vector<float> samples;
        const auto seconds = number ("seconds", 0.6);

        if (sound.rfind ("hit", 0) == 0)
        {
            samples = SynthesisedSounds::noise (
                seconds, number ("level", 0.3), number ("decay", 0.15), (std::uint32_t) number ("seed", 1));
        }
        else
        {
            SynthesisedSounds::Tone tone;
            tone.midi = std::atof (sound.c_str());
            tone.seconds = seconds;
            tone.decaySeconds = number ("decay", 0);
            tone.vibratoCents = number ("vibrato", 0);

            if (const auto even = sound.find ('/'); even != std::string::npos)
                tone.evenPartials = std::atof (sound.c_str() + even + 1);

            samples = SynthesisedSounds::synthesise (tone);
        }

        samples.insert (samples.begin(), (size_t) (number ("silence", 0) * SynthesisedSounds::sampleRate), 0.0f);
        const auto isFlac = name.size() > 5 && name.compare (name.size() - 5, 5, ".flac") == 0;
        auto bytes = isFlac ? SynthesisedSounds::toFlacFile (samples) : SynthesisedSounds::toWavFile (samples);

        if (const auto root = sound.find ('@'); root != std::string::npos && ! isFlac)
        {
            std::vector<SampleFileBytes::WavLoop> loops;

            if (given.count ("loop") != 0)
            {
                const auto& loop = given["loop"];
                loops.push_back ({ 0,
                                   (unsigned) std::atol (loop.c_str()),
                                   (unsigned) std::atol (loop.c_str() + loop.find ('-') + 1) });
            }

            const auto note = (unsigned) std::atoi (sound.c_str() + root + 1);
            bytes =
                SampleFileBytes::wavFile ({ bytes.substr (12)
                                            + (loops.empty() ? SampleFileBytes::wavSamplerChunk (note)
                                                             : SampleFileBytes::wavSamplerChunk (note, 0, loops)) });
        }

        return bytes;
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0)
    {
        std::fprintf (stderr, "usage: %s FILE TONE [FILE TONE]...\n", argv[0]);
        return 2;
    }

    for (int i = 1; i + 1 < argc; i += 2)
    {
        std::istringstream parts (argv[i + 1]);
        std::string sound, part;
        std::getline (parts, sound, ',');
        std::map<std::string, std::string> given;

        while (std::getline (parts, part, ','))
        {
            const auto equals = part.find ('=');

            if (equals == std::string::npos)
            {
                std::fprintf (stderr, "%s: %s: not KEY=VALUE\n", argv[0], part.c_str());
                return 2;
            }

            given[part.substr (0, equals)] = part.substr (equals + 1);
        }

        const std::string name (argv[i]);
        const auto bytes = sound == "tiny-font" || sound == "tiny-font-24"
                               ? TinySoundFont::tinyFont (sound == "tiny-font-24")
                               : toneBytes (sound, given, name);

        std::ofstream out (argv[i], std::ios::binary);

        if (! out.write (bytes.data(), (std::streamsize) bytes.size()))
        {
            std::fprintf (stderr, "%s: cannot write %s\n", argv[0], argv[i]);
            return 1;
        }
    }

    return 0;
}
