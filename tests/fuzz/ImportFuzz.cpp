// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as an SFZ file (with itself as every file it includes) and as a drumkit.xml,
// and arbitrary bytes as a .h2drumkit archive. No reading may end other than with an answer: no
// region past what the text can hold, no key or velocity outside 0 to 127, no sample line whose
// loop runs backwards, and a path found only where the finder (which refuses every climb) gave it;
// an archive is checked and never written.
//
// Input: a first byte choosing the reader, then its text or bytes.
#include "FuzzChecks.h"

#include "import/HydrogenKit.h"
#include "import/KitArchive.h"
#include "import/SfzImport.h"
#include "player/PresetXml.h"

using namespace sorvane;

namespace
{
    // Every path below one folder that holds nothing: a climb or an absolute path is refused.
    SourcePath findBelowRoot (const juce::String& path)
    {
        const auto text = path.replaceCharacter ('\\', '/');

        if (text.startsWithChar ('/') || text.contains (".."))
            return { {}, "refused" };

        return { getNamedChild (juce::File ("/nonexistent-sorvane-fuzz"), text), {} };
    }

    void checkInstrument (const ImportedInstrument& instrument,
                          const std::vector<std::vector<juce::File>>& files,
                          const std::string& shown)
    {
        FUZZ_CHECK (files.size() == instrument.groups.size(), shown);

        for (size_t g = 0; g < instrument.groups.size(); ++g)
        {
            FUZZ_CHECK (files[g].size() == instrument.groups[g].samples.size(), shown);

            for (auto& sample : instrument.groups[g].samples)
            {
                const auto& entry = sample.entry;

                for (auto note : { entry.loNote, entry.hiNote, entry.rootNote, entry.loVel, entry.hiVel })
                    FUZZ_CHECK (note >= 0 && note <= 127, shown);

                FUZZ_CHECK (! entry.loop.has_value() || entry.loop->end > entry.loop->start, shown);
                FUZZ_CHECK (! entry.volumeDecibels.has_value() || std::isfinite (*entry.volumeDecibels), shown);
            }

            for (auto& file : files[g])
                FUZZ_CHECK (file.isAChildOf (juce::File ("/nonexistent-sorvane-fuzz")), shown);
        }

        FUZZ_CHECK (makeInstrumentSampleLine ({}).isNotEmpty(), shown);
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const std::string bytes (reinterpret_cast<const char*> (data + 1), size - 1);
    const auto shown = showBytes (bytes.substr (0, 400));
    std::vector<std::vector<juce::File>> files;

    switch (data[0] % 3)
    {
        case 0:
        {
            const auto text = decodeSfzText (bytes.data(), bytes.size());
            // The file includes itself a few times over, as a loop of includes would.
            int includes = 0;
            const auto sfz = readSfzText (text,
                                          [&] (const juce::String&, juce::String& error)
                                          {
                                              if (++includes > 4)
                                                  return (error = "too many", std::optional<juce::String>());

                                              return std::optional<juce::String> (text);
                                          });
            // Each region takes a header of 8 characters at least of the text read, and defines
            // that multiply the text stop at its limit.
            FUZZ_CHECK (sfz.textBytes <= maxSfzTextBytes && sfz.regions.size() <= maxSfzRegions, shown);
            FUZZ_CHECK (sfz.regions.size() <= sfz.textBytes / 8 + 1, shown);
            FUZZ_CHECK (sfz.tooLarge.isEmpty() || sfz.regions.empty(), shown);
            checkInstrument (convertSfz (sfz, findBelowRoot, files), files, shown);
            break;
        }

        case 1:
        {
            juce::String error;

            // The importer refuses a drumkit.xml that is not UTF-8, as the reader asks.
            if (! isValidUtf8 (bytes.data(), bytes.size()))
                break;

            if (const auto root = parsePresetXml (bytes.data(), bytes.size(), 32, error, true))
                checkInstrument (convertHydrogenKit (*root, findBelowRoot, files), files, shown);
            else
                FUZZ_CHECK (error.isNotEmpty(), shown);

            break;
        }

        default:
        {
            const auto folder = juce::File ("/nonexistent-sorvane-fuzz");
            const auto unpacking = checkKitArchive (bytes.data(), bytes.size(), folder);
            FUZZ_CHECK (unpacking.error.isNotEmpty() || unpacking.kitFolder.isAChildOf (folder), shown);
            FUZZ_CHECK (! folder.exists(), shown);
            break;
        }
    }

    return 0;
}
