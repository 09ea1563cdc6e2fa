// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The map of one folder: a keyboard of 128 keys along the bottom, named by the chosen middle C,
// and above it the keys by the velocities, with a rectangle per preset line and a mark at the
// note of each problem.
#include "MapModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{
    class KeyMapView final : public juce::Component, public juce::TooltipClient
    {
    public:
        KeyMapView();

        /** Shows a plan; zoomToKeysInUse opens the view on the model's keys (for a folder newly shown). */
        void setModel (const MapModel& newModel,
                       const std::vector<MapLine>& newLines,
                       MiddleC newMiddleC,
                       bool zoomToKeysInUse);

        /** The line selected, or -1. */
        int getSelectedLine() const noexcept { return selectedLine; }
        void setSelectedLine (int line);

        /** Called when the musician selects a line on the map. */
        std::function<void (int line)> onSelectionChanged;

        /** Called when a press of the mouse on a zone or a key plays a note, and when it lets go. */
        std::function<void (int note, int velocity)> onNoteDown;
        std::function<void (int note)> onNoteUp;

        /** The velocity a press on the drawn keyboard plays. */
        static constexpr int keyboardVelocity = 100;

        /** Where the drawn keyboard shows a key, in the view's coordinates. */
        juce::Point<float> getKeyCentre (int key) const;

        /** Scrolls the keys to show this one, zooming in where the view spans more than four octaves. */
        void showKey (int key);

        /** Where the legend of the colours is drawn. */
        juce::Rectangle<float> getLegendArea() const;

        int getFirstKey() const noexcept { return firstKey; }
        int getLastKey() const noexcept { return lastKey; }

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void mouseMove (const juce::MouseEvent& event) override;
        void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void focusGained (FocusChangeType) override { repaint(); }
        void focusLost (FocusChangeType) override { repaint(); }
        juce::String getTooltip() override;

    private:
        juce::Rectangle<float> getGridArea() const;
        juce::Rectangle<float> getKeyboardArea() const;
        float getKeyX (int key) const;
        juce::Rectangle<float> getRectangleBounds (const MapRectangle& rectangle) const;
        int findRectangleAt (juce::Point<float> position) const;
        int findKeyAt (float x) const;
        void paintGrid (juce::Graphics& g, juce::Rectangle<float> grid) const;
        void paintZones (juce::Graphics& g, juce::Rectangle<float> grid, float keyWidth) const;
        void paintZone (juce::Graphics& g, const MapRectangle& rectangle, juce::Rectangle<float> bounds) const;
        void paintRootBar (juce::Graphics& g,
                           const MapRectangle& rectangle,
                           juce::Rectangle<float> bounds,
                           float keyWidth) const;
        static void paintTakeMark (juce::Graphics& g, const MapRectangle& rectangle, juce::Rectangle<float> shown);
        void paintProblems (juce::Graphics& g, juce::Rectangle<float> grid, float keyWidth) const;
        void paintKeyboard (juce::Graphics& g, float keyWidth) const;
        void paintLegend (juce::Graphics& g) const;
        void moveSelection (int dx, int dy);
        void selectAndTell (int line);

        MapModel model;
        std::vector<MapLine> lines;
        MiddleC middleC = MiddleC::c4;
        int firstKey = 36, lastKey = 96;
        int selectedLine = -1;
        int soundingNote = -1; ///< the note the mouse holds, or -1

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyMapView)
    };
} // namespace sorvane
