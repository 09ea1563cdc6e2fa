// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceStamp.h"

namespace sorvane
{
    namespace
    {
        void add (ListingStamp& stamp, const juce::File& file)
        {
            stamp.samples.push_back ({ file.getFullPathName(), file.getSize(), file.getLastModificationTime() });
        }
    } // namespace

    ListingStamp stampSource (const juce::File& source)
    {
        ListingStamp stamp;
        add (stamp, getSourceKind (source) == SourceKind::hydrogenKit ? source.getChildFile ("drumkit.xml") : source);
        return stamp;
    }

    void addReadFiles (ListingStamp& stamp, const juce::File& source, const std::vector<ImportOutcome>& outcomes)
    {
        const auto kind = getSourceKind (source);

        if (kind != SourceKind::sfz && kind != SourceKind::hydrogenKit)
            return;

        for (auto& outcome : outcomes)
        {
            for (auto& file : outcome.instrument.includes)
                add (stamp, file);

            for (auto& file : outcome.instrument.samples)
                add (stamp, file);
        }
    }
} // namespace sorvane
