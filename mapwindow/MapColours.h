// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sorvane Map's colours: the window's dark look, with one colour for each state of a line.
#include <juce_graphics/juce_graphics.h>

namespace sorvane::MapColours
{
    inline const juce::Colour background { 0xff000000 };
    inline const juce::Colour panel { 0xff161616 };
    inline const juce::Colour gridLine { 0xff2c2c2c };
    inline const juce::Colour text { 0xffffffff };
    inline const juce::Colour dimText { 0xff9a9a9a };
    inline const juce::Colour focus { 0xff00c4ff }; ///< as the window outlines its focused control
    inline const juce::Colour selection { 0xffffffff };
    inline const juce::Colour fine { 0xff2f9e6e };
    inline const juce::Colour notice { 0xffd8a13a };
    inline const juce::Colour problem { 0xffe0463c };
    inline const juce::Colour root { 0xff00c4ff };
    inline const juce::Colour chosen { 0xffc77dff }; ///< a root the musician chose

    /** What the map's legend names, in its order: a colour and what it means. */
    struct LegendEntry
    {
        const char* words;
        juce::Colour colour;
    };

    inline const LegendEntry legend[] {
        { "fine", fine }, { "notice", notice }, { "problem", problem }, { "root", root }, { "chosen root", chosen },
    };
} // namespace sorvane::MapColours
