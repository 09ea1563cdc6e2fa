// SPDX-License-Identifier: GPL-3.0-or-later
// The map's editing: a press selects a zone (Shift or Ctrl adds or takes it away, a press on empty
// space draws a rubber band), a drag of a zone's edge changes its keys or velocities and a drag
// of its root bar its root, each told once the mouse lets go; Ctrl+A selects every zone and
// Delete leaves the selection out.
#include "KeyMapView.h"

#include "MapColours.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sorvane
{
    /** How near an edge a press takes the edge rather than the zone, in pixels. */
    static constexpr float edgeReach = 4.0f;

    juce::String KeyMapView::getFileOfLine (int line) const
    {
        return line >= 0 && line < (int) lines.size() ? lines[(size_t) line].entry.fileName : juce::String();
    }

    juce::Rectangle<float> KeyMapView::getZoneBounds (int line) const
    {
        return line >= 0 && line < (int) model.rectangles.size() ? getRectangleBounds (model.rectangles[(size_t) line])
                                                                 : juce::Rectangle<float>();
    }

    bool KeyMapView::isSelected (int line) const
    {
        return line >= 0 && line < (int) selectedLines.size() && selectedLines[(size_t) line];
    }

    bool KeyMapView::isLeftOut (int line) const
    {
        return line >= 0 && line < (int) leftOutLines.size() && leftOutLines[(size_t) line];
    }

    void KeyMapView::updateSelectedLines()
    {
        selectedLines.assign (lines.size(), false);
        leftOutLines.assign (lines.size(), false);
        selectedLine = -1;

        // By set, as a thousand zones may all be selected.
        const std::set<juce::String> selected (selectedFiles.begin(), selectedFiles.end()),
            leftOut (leftOutFiles.begin(), leftOutFiles.end());

        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto& file = lines[i].entry.fileName;
            selectedLines[i] = selected.count (file) > 0;
            leftOutLines[i] = leftOut.count (file) > 0;

            if (selectedFiles.size() > 0 && file == selectedFiles[selectedFiles.size() - 1])
                selectedLine = (int) i;
        }
    }

    void KeyMapView::setSelectedFiles (const juce::StringArray& files)
    {
        selectedFiles = files;
        updateSelectedLines();
        repaint();
    }

    void KeyMapView::setLeftOut (const juce::StringArray& files, const std::vector<LeftOutZone>& zonesGone)
    {
        leftOutFiles = files;
        leftOutGone = zonesGone;
        updateSelectedLines();
        repaint();
    }

    void KeyMapView::tellSelection()
    {
        updateSelectedLines();
        repaint();

        if (onSelectionChanged != nullptr)
            onSelectionChanged (selectedLine);
    }

    KeyMapView::Hit KeyMapView::findHit (juce::Point<float> position) const
    {
        Hit hit;

        if (! getGridArea().contains (position))
            return hit;

        const auto partOf = [&] (const MapRectangle& rectangle)
        {
            const auto bounds = getRectangleBounds (rectangle);
            const auto keyWidth = getGridArea().getWidth() / (float) (lastKey - firstKey + 1);
            const auto rootX = getKeyX (rectangle.root) + keyWidth / 2.0f;

            // The root bar first, as it lies inside the zone; the edges only where the zone is wide
            // or tall enough to leave room for its body between them.
            if (std::abs (position.x - rootX) <= juce::jmax (edgeReach, keyWidth * 0.2f)
                && rectangle.root >= rectangle.loKey && rectangle.root <= rectangle.hiKey && bounds.getWidth() > 12.0f)
                return Part::root;

            if (bounds.getWidth() > 3.0f * edgeReach)
            {
                if (std::abs (position.x - bounds.getX()) <= edgeReach)
                    return Part::loKey;

                if (std::abs (position.x - bounds.getRight()) <= edgeReach)
                    return Part::hiKey;
            }

            if (bounds.getHeight() > 3.0f * edgeReach)
            {
                if (std::abs (position.y - bounds.getY()) <= edgeReach)
                    return Part::hiVel;

                if (std::abs (position.y - bounds.getBottom()) <= edgeReach)
                    return Part::loVel;
            }

            return Part::body;
        };

        // The last drawn is on top; a selected zone before the rest, so that its edges can be
        // taken where zones meet.
        for (auto pass : { 0, 1 })
        {
            for (int i = (int) model.rectangles.size(); --i >= 0;)
            {
                const auto& rectangle = model.rectangles[(size_t) i];

                if ((pass == 0) != isSelected (rectangle.line))
                    continue;

                if (getRectangleBounds (rectangle).expanded (edgeReach * 0.5f).contains (position))
                    return { getFileOfLine (rectangle.line), rectangle.line, rectangle, partOf (rectangle) };
            }
        }

        for (auto& gone : leftOutGone)
            if (getRectangleBounds (gone.rectangle).contains (position))
                return { gone.file, -1, gone.rectangle, Part::body };

        return hit;
    }

    bool KeyMapView::beginEdit (const juce::MouseEvent& event, const Hit& hit)
    {
        drag = {};
        band.reset();

        if (! event.mods.isLeftButtonDown() || ! getGridArea().contains (event.position))
            return false;

        const auto adding = event.mods.isShiftDown() || event.mods.isCtrlDown() || event.mods.isCommandDown();

        if (hit.file.isEmpty())
        {
            // Empty space: a rubber band, added to the selection with Shift or Ctrl.
            bandStart = event.position;
            band = juce::Rectangle<float> (bandStart, bandStart);
            selectionBeforeBand = adding ? selectedFiles : juce::StringArray();

            if (! adding && ! selectedFiles.isEmpty())
            {
                selectedFiles.clear();
                tellSelection();
            }

            return true;
        }

        if (adding)
        {
            if (selectedFiles.contains (hit.file))
                selectedFiles.removeString (hit.file);
            else
                selectedFiles.add (hit.file);

            tellSelection();
            return true;
        }

        // A press on a zone not selected selects it alone; on one selected, it becomes the one
        // the table and the waveform follow, the others staying selected.
        selectedFiles.removeString (hit.file);

        if (! isSelected (hit.line) || hit.line < 0)
            selectedFiles.clear();

        selectedFiles.add (hit.file);
        tellSelection();

        if (hit.part == Part::body || hit.line < 0 || readOnly)
            return hit.line < 0;

        drag.part = hit.part;
        drag.file = hit.file;
        drag.original = hit.rectangle;
        drag.value = getDragValue (event.position);

        // The root bar lies where a press plays the root: it plays, and becomes a drag of the root
        // only once the mouse moves.
        return hit.part != Part::root;
    }

    int KeyMapView::getDragValue (juce::Point<float> position) const
    {
        const auto grid = getGridArea();
        const auto keyWidth = grid.getWidth() / (float) (lastKey - firstKey + 1);
        const auto boundary = firstKey + juce::roundToInt ((position.x - grid.getX()) / juce::jmax (1.0f, keyWidth));
        const auto velocity =
            juce::roundToInt ((grid.getBottom() - position.y) / juce::jmax (1.0f, grid.getHeight()) * 127.0f);
        const auto& r = drag.original;

        // Each edge stays on its side of the other.
        switch (drag.part)
        {
            case Part::loKey:
                return juce::jlimit (0, r.hiKey, boundary);
            case Part::hiKey:
                return juce::jlimit (r.loKey, 127, boundary - 1);
            case Part::hiVel:
                return juce::jlimit (juce::jmax (1, r.loVel), 127, velocity);
            case Part::loVel:
                return juce::jlimit (1, r.hiVel, velocity + 1);
            case Part::root:
                return juce::jlimit (0, 127, findKeyAt (position.x));
            case Part::none:
            case Part::body:
                break;
        }

        return 0;
    }

    void KeyMapView::mouseDrag (const juce::MouseEvent& event)
    {
        if (band.has_value())
        {
            band = juce::Rectangle<float> (bandStart, event.position);
            auto files = selectionBeforeBand;

            for (auto& rectangle : model.rectangles)
                if (getRectangleBounds (rectangle).intersects (*band))
                    files.addIfNotAlreadyThere (getFileOfLine (rectangle.line));

            for (auto& gone : leftOutGone)
                if (getRectangleBounds (gone.rectangle).intersects (*band))
                    files.addIfNotAlreadyThere (gone.file);

            if (files != selectedFiles)
            {
                selectedFiles = files;
                tellSelection();
            }

            repaint();
            return;
        }

        if (drag.part == Part::none)
            return;

        const auto value = getDragValue (event.position);
        drag.moved = drag.moved || event.getDistanceFromDragStart() > 2;

        if (drag.moved && soundingNote >= 0)
        {
            const auto note = std::exchange (soundingNote, -1);

            if (onNoteUp != nullptr)
                onNoteUp (note);
        }

        if (value != drag.value)
        {
            drag.value = value;
            repaint();
        }
    }

    void KeyMapView::endEdit (const juce::MouseEvent&)
    {
        if (band.has_value())
        {
            band.reset();
            repaint();
        }

        const auto ended = std::exchange (drag, {});

        if (ended.part == Part::none || ! ended.moved)
            return;

        const auto& r = ended.original;
        const auto [edge, before] = [&]() -> std::pair<ZoneEdge, int>
        {
            switch (ended.part)
            {
                case Part::loKey:
                    return { ZoneEdge::loKey, r.loKey };
                case Part::hiKey:
                    return { ZoneEdge::hiKey, r.hiKey };
                case Part::loVel:
                    return { ZoneEdge::loVel, r.loVel };
                case Part::hiVel:
                    return { ZoneEdge::hiVel, r.hiVel };
                case Part::root:
                case Part::none:
                case Part::body:
                    break;
            }

            return { ZoneEdge::root, r.root };
        }();

        repaint();

        if (ended.value != before && onZoneDragged != nullptr)
            onZoneDragged (ended.file, edge, ended.value);
    }

    void KeyMapView::mouseMove (const juce::MouseEvent& event)
    {
        const auto part = readOnly ? Part::none : findHit (event.position).part;
        setMouseCursor (part == Part::loKey || part == Part::hiKey || part == Part::root
                            ? juce::MouseCursor::LeftRightResizeCursor
                        : part == Part::loVel || part == Part::hiVel ? juce::MouseCursor::UpDownResizeCursor
                                                                     : juce::MouseCursor::NormalCursor);
    }

    bool KeyMapView::editKeyPressed (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();

        if ((mods.isCtrlDown() || mods.isCommandDown()) && ! mods.isAltDown() && ! mods.isShiftDown()
            && juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == 'A')
        {
            selectedFiles.clear();

            for (auto& line : lines)
                selectedFiles.add (line.entry.fileName);

            for (auto& gone : leftOutGone)
                selectedFiles.addIfNotAlreadyThere (gone.file);

            tellSelection();
            return true;
        }

        if ((key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey) && ! mods.isAnyModifierKeyDown())
        {
            if (! selectedFiles.isEmpty() && onLeaveOut != nullptr && ! readOnly)
                onLeaveOut (selectedFiles);

            return true;
        }

        return false;
    }

    juce::String KeyMapView::getLeftOutTooltip (juce::Point<float> position, int lineUnder) const
    {
        juce::String file;

        if (isLeftOut (lineUnder))
            file = getFileOfLine (lineUnder);

        for (auto& gone : leftOutGone)
            if (file.isEmpty() && getRectangleBounds (gone.rectangle).contains (position))
                file = gone.file;

        return file.isEmpty() ? juce::String()
                              : file + ": left out of the preset (Put back, or Ctrl+Z, brings it back)";
    }

    //==============================================================================
    void KeyMapView::paintLeftOutZone (juce::Graphics& g, juce::Rectangle<float> bounds, bool selected)
    {
        g.setColour (MapColours::dimText.withAlpha (0.18f));
        g.fillRect (bounds);
        g.setColour (selected ? MapColours::selection : MapColours::dimText.withAlpha (0.7f));
        g.drawRect (bounds, selected ? 2.0f : 1.0f);

        // Struck through, corner to corner.
        g.setColour (MapColours::dimText.withAlpha (0.7f));
        g.drawLine ({ bounds.getTopLeft(), bounds.getBottomRight() }, 1.0f);
        g.drawLine ({ bounds.getBottomLeft(), bounds.getTopRight() }, 1.0f);
    }

    void KeyMapView::paintLeftOut (juce::Graphics& g) const
    {
        for (auto& gone : leftOutGone)
            paintLeftOutZone (g, getRectangleBounds (gone.rectangle), selectedFiles.contains (gone.file));
    }

    // The zone being dragged at its new edge, with the value it takes, and the rubber band.
    void KeyMapView::paintEditing (juce::Graphics& g, juce::Rectangle<float> grid) const
    {
        if (band.has_value())
        {
            g.setColour (MapColours::focus.withAlpha (0.15f));
            g.fillRect (*band);
            g.setColour (MapColours::focus);
            g.drawRect (*band, 1.0f);
        }

        if (drag.part == Part::none || ! drag.moved)
            return;

        auto shown = drag.original;
        juce::String words;

        switch (drag.part)
        {
            case Part::loKey:
                shown.loKey = drag.value;
                words = getNoteName (drag.value, middleC);
                break;
            case Part::hiKey:
                shown.hiKey = drag.value;
                words = getNoteName (drag.value, middleC);
                break;
            case Part::loVel:
                shown.loVel = drag.value;
                words = "velocity " + juce::String (drag.value);
                break;
            case Part::hiVel:
                shown.hiVel = drag.value;
                words = "velocity " + juce::String (drag.value);
                break;
            case Part::root:
                shown.root = drag.value;
                words = "root " + getNoteName (drag.value, middleC);
                break;
            case Part::none:
            case Part::body:
                break;
        }

        const auto bounds = getRectangleBounds (shown);
        g.setColour (MapColours::selection.withAlpha (0.2f));
        g.fillRect (bounds);
        g.setColour (MapColours::selection);
        g.drawRect (bounds, 2.0f);

        if (drag.part == Part::root)
        {
            const auto keyWidth = grid.getWidth() / (float) (lastKey - firstKey + 1);
            g.setColour (MapColours::chosen);
            g.fillRect (juce::Rectangle<float> (getKeyX (drag.value), bounds.getY(), keyWidth, bounds.getHeight()));
        }

        // The value beside the mouse, kept inside the grid.
        g.setFont (13.0f);
        const auto mouse = getMouseXYRelative().toFloat();
        const auto width = (float) g.getCurrentFont().getStringWidth (words) + 12.0f;
        const auto label =
            juce::Rectangle<float> (mouse.x + 12.0f, mouse.y - 24.0f, width, 20.0f).constrainedWithin (grid);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillRoundedRectangle (label, 3.0f);
        g.setColour (MapColours::text);
        g.drawText (words, label, juce::Justification::centred);
    }
} // namespace sorvane
