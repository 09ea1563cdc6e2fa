// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Choosing and ordering the samples a preset takes out of the names a folder holds.
#include <juce_core/juce_core.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane
{
    /** Keeps the first names in code-point order out of all those offered, so that a folder of a
    hundred thousand samples costs little more than reading it. The names kept are copied into
    one block; whenever it holds twice as many as are wanted, it is thinned to the first ones,
    and the last of those is the mark a name must come before to be kept at all. Most names are
    then only compared with the mark, and only one that comes before it is checked further.
    Byte order of UTF-8 is code-point order.
*/
    class FirstNames
    {
    public:
        explicit FirstNames (size_t maxNames);

        /** True if a name would be among those kept; anything costly about it is worth checking. */
        bool wouldKeep (std::string_view name) const noexcept
        {
            return limit > 0 && (! hasMark || name < viewOf (spans[limit - 1]));
        }

        /** Keeps a name for which wouldKeep() said true. */
        void keep (std::string_view name);

        /** The names kept, in order. */
        std::vector<std::string> takeSorted();

    private:
        struct Span
        {
            size_t start, length;
        };

        std::string_view viewOf (Span span) const noexcept { return { text.data() + span.start, span.length }; }

        void thin();

        static constexpr size_t maxUnthinned = 1u << 20;

        size_t limit, thinAt;
        std::string text;
        std::vector<Span> spans;
        bool hasMark = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirstNames)
    };

    /** The names as full paths inside folder, in the order given. The names are UTF-8, as the
    listing keeps them.
*/
    juce::StringArray toPathsInFolder (const juce::File& folder, const std::vector<std::string>& names);

    /** The first maxFiles of these names in code-point order (all when there are fewer), as full
    paths inside folder.
*/
    juce::StringArray toSortedSamplePaths (const juce::File& folder, std::vector<std::string> names, int maxFiles);
} // namespace sorvane
