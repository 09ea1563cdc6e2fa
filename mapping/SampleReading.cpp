// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleReading.h"

namespace sorvane
{
    bool isMacCompanionFile (const juce::String& fileName) { return fileName.startsWith ("._"); }

    std::vector<SampleReading> readSamples (const juce::StringArray& sortedPaths, const FileNoteReader& readFileNote)
    {
        std::vector<SampleReading> readings;
        readings.reserve ((size_t) sortedPaths.size());

        for (auto& path : sortedPaths)
        {
            auto fileName = path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
            // The listing's paths are whole and plain, and parsing each again would cost more than
            // reading its chunks.
            auto file = isMacCompanionFile (fileName) ? FileNote {}
                                                      : readFileNote (juce::File::createFileWithoutCheckingPath (path));
            readings.push_back ({ std::move (fileName), std::move (file) });
        }

        return readings;
    }
} // namespace sorvane
