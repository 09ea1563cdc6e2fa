// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text fitted to the room it is given: columns as wide as what they hold, narrowed where the
// window is narrower, first by dropping what a cell says in brackets, then with an ellipsis.
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace sorvane
{
    /** How wide a text is drawn in a font, in whole pixels. */
    int getTextWidth (const juce::Font& font, const juce::String& text);

    /** A text without what it says in brackets at its end: "D#2 (39)" is "D#2", "0-50 (C-1 to D3)"
        is "0-50"; a text without any is itself.
    */
    juce::String getShortForm (const juce::String& text);

    /** What a cell of this width shows of its text: the whole, else its short form, else the short
        form cut with an ellipsis (by the drawing).
    */
    juce::String getShownText (const juce::Font& font, const juce::String& text, int width);

    /** The room a column asks for: its whole texts, their short forms, and its heading. */
    struct ColumnNeed
    {
        int whole = 0, shortForm = 0, heading = 0;

        bool operator== (const ColumnNeed& other) const noexcept
        {
            return whole == other.whole && shortForm == other.shortForm && heading == other.heading;
        }
    };

    /** Widths for the columns in the room available: each as wide as its whole texts where they
        all fit (the room left over going to the first); else the columns that save the most take
        their short forms, one by one; else the widest are narrowed alike, never below their
        headings.
    */
    std::vector<int> fitColumns (const std::vector<ColumnNeed>& needs, int available);
} // namespace sorvane
