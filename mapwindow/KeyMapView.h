// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The map of one folder: a keyboard of 128 keys along the bottom, named by the chosen middle C,
// and above it the keys by the velocities, with a rectangle per preset line and a mark at the
// note of each problem.
#include "MapModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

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

        /** Zones not dragged nor left out, as for an instrument mapped by its source; false as it opens. */
        void setReadOnly (bool shouldBeReadOnly) noexcept { readOnly = shouldBeReadOnly; }

        /** The line selected last (the one the table and the waveform follow), or -1. */
        int getSelectedLine() const noexcept { return selectedLine; }

        /** Selects one line alone (-1 for none). */
        void setSelectedLine (int line);

        /** The samples selected, by file name, the one selected last at the end. They stay selected
            while the map is planned again, as long as the samples are there.
        */
        const juce::StringArray& getSelectedFiles() const noexcept { return selectedFiles; }
        void setSelectedFiles (const juce::StringArray& files);

        /** The samples left out of the preset, drawn struck through at the place they had: those
            still among the lines, and the rest at their last rectangle.
        */
        struct LeftOutZone
        {
            juce::String file;
            MapRectangle rectangle;
        };

        void setLeftOut (const juce::StringArray& files, const std::vector<LeftOutZone>& zonesGone);

        /** Called when the musician changes the selection on the map, with the line selected last. */
        std::function<void (int line)> onSelectionChanged;

        /** What a drag on a zone changes. */
        enum class ZoneEdge
        {
            loKey,
            hiKey,
            loVel,
            hiVel,
            root
        };

        /** Called when a drag of a zone's edge or root ends on a new value. */
        std::function<void (const juce::String& file, ZoneEdge edge, int value)> onZoneDragged;

        /** Called when Delete or Backspace asks for the samples selected to be left out. */
        std::function<void (const juce::StringArray& files)> onLeaveOut;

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
        /** Where the map draws a line's zone, in the view's coordinates (empty for none). */
        juce::Rectangle<float> getZoneBounds (int line) const;

        int getFirstKey() const noexcept { return firstKey; }
        int getLastKey() const noexcept { return lastKey; }

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseMove (const juce::MouseEvent& event) override;
        void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void focusGained (FocusChangeType) override { repaint(); }
        void focusLost (FocusChangeType) override { repaint(); }
        juce::String getTooltip() override;

    private:
        bool readOnly = false;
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

        // Editing, in KeyMapEditing.cpp: what a press lands on, the selection it makes, the drag
        // of an edge or a root, and the rubber band.
        enum class Part
        {
            none,
            body,
            loKey,
            hiKey,
            loVel,
            hiVel,
            root
        };

        struct Hit
        {
            juce::String file;
            int line = -1; ///< -1 for a sample left out and gone from the lines
            MapRectangle rectangle;
            Part part = Part::none;
        };

        Hit findHit (juce::Point<float> position) const;
        juce::String getFileOfLine (int line) const;
        bool isSelected (int line) const;
        bool isLeftOut (int line) const;
        void updateSelectedLines();
        void tellSelection();

        /** Whether the press began an edit (a drag, a band, a change of the selection by Shift or
            Ctrl) rather than a note.
        */
        bool beginEdit (const juce::MouseEvent& event, const Hit& hit);
        int getDragValue (juce::Point<float> position) const;
        void paintEditing (juce::Graphics& g, juce::Rectangle<float> grid) const;
        void paintLeftOut (juce::Graphics& g) const;
        static void paintLeftOutZone (juce::Graphics& g, juce::Rectangle<float> bounds, bool selected);
        void endEdit (const juce::MouseEvent& event);
        bool editKeyPressed (const juce::KeyPress& key);
        juce::String getLeftOutTooltip (juce::Point<float> position, int lineUnder) const;

        MapModel model;
        std::vector<MapLine> lines;
        MiddleC middleC = MiddleC::c4;
        int firstKey = 36, lastKey = 96;
        int selectedLine = -1;
        int soundingNote = -1; ///< the note the mouse holds, or -1

        juce::StringArray selectedFiles;
        std::vector<bool> selectedLines, leftOutLines; ///< by line, for drawing a thousand zones at once
        juce::StringArray leftOutFiles;
        std::vector<LeftOutZone> leftOutGone;

        struct Drag
        {
            Part part = Part::none;
            juce::String file;
            MapRectangle original;
            int value = 0;
            bool moved = false;
        };

        Drag drag;
        std::optional<juce::Rectangle<float>> band; ///< the rubber band being drawn
        juce::Point<float> bandStart;
        juce::StringArray selectionBeforeBand;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyMapView)
    };
} // namespace sorvane
