// SPDX-License-Identifier: GPL-3.0-or-later
#include "FittedText.h"

#include <algorithm>
#include <numeric>

namespace sorvane
{
    int getTextWidth (const juce::Font& font, const juce::String& text)
    {
        return (int) std::ceil (font.getStringWidthFloat (text));
    }

    juce::String getShortForm (const juce::String& text)
    {
        const auto trimmed = text.trimEnd();

        if (! trimmed.endsWithChar (')'))
            return text;

        const auto open = trimmed.lastIndexOf (" (");
        return open > 0 ? trimmed.substring (0, open) : text;
    }

    juce::String getShownText (const juce::Font& font, const juce::String& text, int width)
    {
        return getTextWidth (font, text) <= width ? text : getShortForm (text);
    }

    std::vector<int> fitColumns (const std::vector<ColumnNeed>& needs, int available)
    {
        std::vector<int> widths;
        std::vector<int> shortWidths, headings;

        for (auto& need : needs)
        {
            widths.push_back (std::max (need.whole, need.heading));
            shortWidths.push_back (std::max (std::min (need.shortForm, need.whole), need.heading));
            headings.push_back (need.heading);
        }

        const auto total = [&] { return std::accumulate (widths.begin(), widths.end(), 0); };

        if (widths.empty())
            return widths;

        if (total() <= available)
        {
            widths.front() += available - total();
            return widths;
        }

        // The columns that save the most by their short forms take them first.
        std::vector<size_t> bySaving (widths.size());
        std::iota (bySaving.begin(), bySaving.end(), size_t (0));
        std::stable_sort (bySaving.begin(),
                          bySaving.end(),
                          [&] (size_t a, size_t b) { return widths[a] - shortWidths[a] > widths[b] - shortWidths[b]; });

        for (auto i : bySaving)
        {
            if (total() <= available)
                break;

            widths[i] = shortWidths[i];
        }

        if (total() <= available)
        {
            widths.front() += available - total();
            return widths;
        }

        // The widest are narrowed to one width, the largest that fits, never below their headings.
        const auto capped = [&] (int cap)
        {
            int sum = 0;

            for (size_t i = 0; i < widths.size(); ++i)
                sum += std::min (widths[i], std::max (cap, headings[i]));

            return sum;
        };

        int lo = 0, hi = *std::max_element (widths.begin(), widths.end());

        while (lo < hi)
        {
            const auto mid = (lo + hi + 1) / 2;

            if (capped (mid) <= available)
                lo = mid;
            else
                hi = mid - 1;
        }

        for (size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::min (widths[i], std::max (lo, headings[i]));

        return widths;
    }
} // namespace sorvane
