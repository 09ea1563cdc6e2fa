// SPDX-License-Identifier: GPL-3.0-or-later
// Lays out the mapping fixtures byte by byte for the scripts that drive Sorvane Map: one folder
// for each thing a mapped preset carries (velocity layers, loops and tuning from the files, round
// robins, stereo pairs, names that count middle C as C5, numbers told apart by their loudness),
// and one that cannot be mapped.
// Usage: SorvaneMapFixtures FOLDER   (the folders are made inside it)
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
    bool writeFile (const std::filesystem::path& file, const std::string& bytes)
    {
        std::ofstream out (file, std::ios::binary);
        return static_cast<bool> (out.write (bytes.data(), (std::streamsize) bytes.size()));
    }

    // A few silent frames with no note, loop or tuning of their own.
    std::string plainSample()
    {
        using namespace SampleFileBytes;
        return wavFile ({ wavFormatChunk(), wavDataChunk (3) });
    }

    std::string tone (double midi, float gain = 1.0f)
    {
        SynthesisedSounds::Tone t;
        t.midi = midi;
        t.seconds = 0.6;
        auto samples = SynthesisedSounds::synthesise (t);

        for (auto& x : samples)
            x *= gain;

        return SynthesisedSounds::toWavFile (samples);
    }
} // namespace

int main (int argc, char** argv)
{
    using namespace SampleFileBytes;

    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }

    const std::filesystem::path top (argv[1]);
    std::vector<std::pair<std::string, std::string>> files;
    const auto plain = [&] (const std::string& folder, const std::vector<std::string>& names)
    {
        for (auto& name : names)
            files.push_back ({ folder + "/" + name, plainSample() });
    };

    plain ("Cello", { "Cello F#2.wav", "Cello D#2 v2.wav", "Cello C2.wav", "Cello D#2 v1.wav" });

    // A WAV a quarter of a semitone sharp looping frames 10 to 90, and an AIFF 12 cents flat whose
    // sustain loop runs from marker 5 to the frame before 50.
    files.push_back (
        { "Strings/Strings C3.wav",
          wavFile ({ wavFormatChunk(), wavDataChunk (100), wavSamplerChunk (48, 0x40000000u, { { 0, 10, 90 } }) }) });
    files.push_back ({ "Strings/Strings C4.aif",
                       aiffFile ({ aiffCommonChunk (100),
                                   aiffSoundChunk (100),
                                   aiffMarkerChunk ({ { 2, 50 }, { 1, 5 } }),
                                   aiffInstrumentChunk (60, 12, 1, 1, 2) }) });

    plain ("Drums",
           { "Kick C1 rr2.wav",
             "Kick C1 rr1.wav",
             "Kick C1 rr3.wav",
             "Snare D1 rr1.wav",
             "Snare D1 rr2.wav",
             "Hat F#1.wav" });
    plain ("Piano", { "Piano C4 L.wav", "Piano C4 R.wav", "Piano_E4_R.wav", "Piano_E4_L.wav" });

    // Named with middle C as C5, and sounding so: the pitch check refutes every name by an octave.
    files.push_back ({ "Harp/Harp C5.wav", tone (60) });
    files.push_back ({ "Harp/Harp G5.wav", tone (67) });
    files.push_back ({ "Harp/Harp C6.wav", tone (72) });

    // A note's samples told apart by numbers alone: layers rising in loudness, and takes at one.
    files.push_back ({ "Vibes/Vibes C4 1.wav", tone (60, 0.25f) });
    files.push_back ({ "Vibes/Vibes C4 2.wav", tone (60, 0.5f) });
    files.push_back ({ "Vibes/Vibes C4 3.wav", tone (60) });
    files.push_back ({ "Vibes/Vibes G4 1.wav", tone (67) });
    files.push_back ({ "Vibes/Vibes G4 2.wav", tone (67) });

    // Two samples on one note, and a name without a note.
    plain ("Broken", { "a C4.wav", "b C4.wav", "c.wav", "e D4.wav" });

    for (auto& [name, bytes] : files)
    {
        const auto file = top / name;
        std::error_code error;
        std::filesystem::create_directories (file.parent_path(), error);

        if (! writeFile (file, bytes))
        {
            std::fprintf (stderr, "%s: cannot write %s\n", argv[0], file.c_str());
            return 1;
        }
    }

    return 0;
}
