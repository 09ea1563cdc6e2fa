// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyMapView.h"

#include "FittedText.h"
#include "MapColours.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>

namespace sorvane
{
    static constexpr float keyboardHeight = 46.0f;
    static constexpr float velocityAxisWidth = 30.0f;
    static constexpr float legendHeight = 18.0f;
    static constexpr float legendFontHeight = 12.0f;

    static bool isBlackKey (int key)
    {
        const auto pitchClass = key % 12;
        return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
    }

    KeyMapView::KeyMapView()
    {
        setWantsKeyboardFocus (true);
        setTitle ("Key map");
    }

    void KeyMapView::setModel (const MapModel& newModel,
                               const std::vector<MapLine>& newLines,
                               MiddleC newMiddleC,
                               bool zoomToKeysInUse)
    {
        model = newModel;
        lines = newLines;
        middleC = newMiddleC;

        if (zoomToKeysInUse)
        {
            firstKey = model.firstKey;
            lastKey = model.lastKey;
        }

        // The selection is kept by file name, as long as the samples are there.
        juce::StringArray kept;
        std::set<juce::String> present (leftOutFiles.begin(), leftOutFiles.end());

        for (auto& line : lines)
            present.insert (line.entry.fileName);

        for (auto& file : selectedFiles)
            if (present.count (file) > 0)
                kept.add (file);

        selectedFiles = kept;
        updateSelectedLines();
        repaint();
    }

    void KeyMapView::setSelectedLine (int line)
    {
        line = line >= 0 && line < (int) model.rectangles.size() ? line : -1;
        selectedFiles.clear();

        if (line >= 0)
            selectedFiles.add (getFileOfLine (line));

        updateSelectedLines();

        // The view follows the selection to keys outside it.
        if (selectedLine >= 0)
        {
            const auto& rectangle = model.rectangles[(size_t) selectedLine];

            if (rectangle.root < firstKey || rectangle.root > lastKey)
            {
                const auto span = lastKey - firstKey;
                firstKey = juce::jlimit (0, 127 - span, rectangle.root - span / 2);
                lastKey = firstKey + span;
            }
        }

        repaint();
    }

    juce::Rectangle<float> KeyMapView::getGridArea() const
    {
        return getLocalBounds()
            .toFloat()
            .reduced (2.0f)
            .withTrimmedLeft (velocityAxisWidth)
            .withTrimmedTop (legendHeight)
            .withTrimmedBottom (keyboardHeight);
    }

    juce::Rectangle<float> KeyMapView::getLegendArea() const
    {
        const auto grid = getGridArea();
        return { grid.getX(), grid.getY() - legendHeight, grid.getWidth(), legendHeight };
    }

    void KeyMapView::showKey (int key)
    {
        key = juce::jlimit (0, 127, key);

        // A map zoomed out past four octaves comes in to two about the key.
        auto span = lastKey - firstKey;

        if (span > 48)
            span = 24;

        if (key < firstKey + 2 || key > lastKey - 2 || span != lastKey - firstKey)
        {
            firstKey = juce::jlimit (0, 127 - span, key - span / 2);
            lastKey = firstKey + span;
        }

        repaint();
    }

    // What each colour means, along the top of the map.
    void KeyMapView::paintLegend (juce::Graphics& g) const
    {
        auto area = getLegendArea().withTrimmedBottom (3.0f);
        const juce::Font font (legendFontHeight);
        g.setFont (font);

        for (auto& entry : MapColours::legend)
        {
            const auto words = juce::String (entry.words);
            const auto width = 14.0f + (float) getTextWidth (font, words) + 14.0f;

            if (width > area.getWidth())
                break;

            auto item = area.removeFromLeft (width);
            g.setColour (entry.colour);
            g.fillRect (item.removeFromLeft (10.0f).withSizeKeepingCentre (10.0f, 10.0f));
            item.removeFromLeft (4.0f);
            g.setColour (MapColours::dimText);
            g.drawText (words, item, juce::Justification::centredLeft, false);
        }
    }

    juce::Rectangle<float> KeyMapView::getKeyboardArea() const
    {
        const auto grid = getGridArea();
        return { grid.getX(), grid.getBottom(), grid.getWidth(), keyboardHeight };
    }

    float KeyMapView::getKeyX (int key) const
    {
        const auto grid = getGridArea();
        return grid.getX() + grid.getWidth() * (float) (key - firstKey) / (float) (lastKey - firstKey + 1);
    }

    juce::Rectangle<float> KeyMapView::getRectangleBounds (const MapRectangle& rectangle) const
    {
        const auto grid = getGridArea();
        const auto velocityY = [&] (int velocity)
        { return grid.getBottom() - grid.getHeight() * (float) velocity / 127.0f; };
        const auto left = getKeyX (rectangle.loKey), right = getKeyX (rectangle.hiKey + 1);
        auto bounds = juce::Rectangle<float>::leftTopRightBottom (
            left, velocityY (rectangle.hiVel), right, velocityY (rectangle.loVel - 1));

        return bounds.reduced (1.0f);
    }

    int KeyMapView::findRectangleAt (juce::Point<float> position) const
    {
        // The last drawn is on top.
        for (int i = (int) model.rectangles.size(); --i >= 0;)
            if (getRectangleBounds (model.rectangles[(size_t) i]).contains (position))
                return model.rectangles[(size_t) i].line;

        return -1;
    }

    void KeyMapView::paint (juce::Graphics& g)
    {
        const auto grid = getGridArea();
        const auto keyWidth = grid.getWidth() / (float) (lastKey - firstKey + 1);

        paintGrid (g, grid);
        paintLegend (g);

        {
            const juce::Graphics::ScopedSaveState clipped (g);
            g.reduceClipRegion (grid.toNearestInt());
            paintZones (g, grid, keyWidth);
            paintLeftOut (g);
            paintProblems (g, grid, keyWidth);
            paintEditing (g, grid);
        }

        paintKeyboard (g, keyWidth);

        if (hasKeyboardFocus (false))
        {
            g.setColour (MapColours::focus);
            g.drawRect (getLocalBounds(), 2);
        }
    }

    // The grid's panel, with octave lines at each C, and the velocity axis.
    void KeyMapView::paintGrid (juce::Graphics& g, juce::Rectangle<float> grid) const
    {
        g.fillAll (MapColours::background);
        g.setColour (MapColours::panel);
        g.fillRect (grid);
        g.setFont (11.0f);

        for (int key = firstKey; key <= lastKey; ++key)
        {
            if (key % 12 == 0)
            {
                g.setColour (MapColours::gridLine);
                g.drawVerticalLine ((int) getKeyX (key), grid.getY(), grid.getBottom());
            }
        }

        for (int velocity : { 32, 64, 96, 127 })
        {
            const auto y = grid.getBottom() - grid.getHeight() * (float) velocity / 127.0f;
            g.setColour (MapColours::gridLine);
            g.drawHorizontalLine ((int) y, grid.getX(), grid.getRight());
            g.setColour (MapColours::dimText);
            g.drawText (juce::String (velocity),
                        juce::Rectangle<float> (2.0f, y - 1.0f, velocityAxisWidth - 4.0f, 12.0f),
                        juce::Justification::centredRight);
        }
    }

    // A rectangle per line, with its root and the take or half it is.
    void KeyMapView::paintZones (juce::Graphics& g, juce::Rectangle<float> grid, float keyWidth) const
    {
        // Round-robin takes and stereo halves lie on one another: their rectangle is filled once,
        // as a folder of a thousand takes would otherwise fill the grid many times over.
        std::set<std::tuple<int, int, int, int, int, int, MapState, bool, bool, bool>> filled;
        g.setFont (11.0f);

        // The zones selected or left out after the rest, so that they show over those they share
        // their place with; each kind filled once a place too.
        for (auto marked : { false, true })
        {
            for (auto& rectangle : model.rectangles)
            {
                const auto selected = isSelected (rectangle.line), leftOut = isLeftOut (rectangle.line);

                if ((selected || leftOut) != marked)
                    continue;

                const auto bounds = getRectangleBounds (rectangle);
                const auto isNew = filled
                                       .insert ({ rectangle.loKey,
                                                  rectangle.hiKey,
                                                  rectangle.loVel,
                                                  rectangle.hiVel,
                                                  rectangle.root,
                                                  rectangle.layer,
                                                  rectangle.state,
                                                  rectangle.chosen,
                                                  selected,
                                                  leftOut })
                                       .second;

                if (isNew)
                {
                    paintZone (g, rectangle, bounds);
                    paintRootBar (g, rectangle, bounds, keyWidth);
                }
            }
        }

        for (auto& rectangle : model.rectangles)
        {
            const auto bounds = getRectangleBounds (rectangle);
            paintTakeMark (g, rectangle, bounds.getIntersection (grid));
        }
    }

    void KeyMapView::paintZone (juce::Graphics& g, const MapRectangle& rectangle, juce::Rectangle<float> bounds) const
    {
        if (isLeftOut (rectangle.line))
            return paintLeftOutZone (g, bounds, isSelected (rectangle.line));

        const auto colour = rectangle.state == MapState::notice ? MapColours::notice : MapColours::fine;
        const auto shade = colour.withMultipliedBrightness (1.0f - 0.12f * (float) (rectangle.layer % 4));
        const auto selected = isSelected (rectangle.line);

        g.setColour (shade.withAlpha (selected ? 0.85f : 0.55f));
        g.fillRect (bounds);
        g.setColour (selected ? MapColours::selection : shade.brighter (0.4f));
        g.drawRect (bounds, selected ? 2.0f : 1.0f);
    }

    // Its root: a bar across the rectangle at the root's key.
    void KeyMapView::paintRootBar (juce::Graphics& g,
                                   const MapRectangle& rectangle,
                                   juce::Rectangle<float> bounds,
                                   float keyWidth) const
    {
        if (rectangle.root < rectangle.loKey || rectangle.root > rectangle.hiKey)
            return;

        const auto barWidth = juce::jlimit (2.0f, 6.0f, keyWidth * 0.3f);
        g.setColour ((rectangle.chosen ? MapColours::chosen : MapColours::root).withAlpha (0.9f));
        g.fillRect (juce::Rectangle<float> (getKeyX (rectangle.root) + (keyWidth - barWidth) / 2.0f,
                                            bounds.getY() + 2.0f,
                                            barWidth,
                                            juce::jmax (0.0f, bounds.getHeight() - 4.0f)));
    }

    // Round-robin takes and stereo halves are named in the rectangle. They share their rectangle's
    // place: each names itself on a line of its own, in the part of the rectangle in view (shown).
    void KeyMapView::paintTakeMark (juce::Graphics& g, const MapRectangle& rectangle, juce::Rectangle<float> shown)
    {
        juce::String mark;

        if (rectangle.take > 0)
            mark << "rr" << rectangle.take;

        if (rectangle.side != StereoSide::none)
            mark << (mark.isEmpty() ? "" : " ") << (rectangle.side == StereoSide::left ? "L" : "R");

        // Those beyond its height are left unnamed rather than written over the last line.
        const auto slot = (float) (juce::jmax (0, rectangle.take - 1) * (rectangle.side == StereoSide::none ? 1 : 2)
                                   + (rectangle.side == StereoSide::right ? 1 : 0));
        const auto top = juce::jmin (shown.getHeight() - 14.0f, slot * 13.0f);

        if (mark.isNotEmpty() && shown.getWidth() > 24.0f && (top >= slot * 13.0f || slot == 0.0f))
        {
            g.setColour (MapColours::text);
            g.drawText (
                mark, shown.reduced (3.0f).withTrimmedTop (juce::jmax (0.0f, top)), juce::Justification::topLeft);
        }
    }

    // The problems, where they name a note: a column of the problem colour over the lines.
    void KeyMapView::paintProblems (juce::Graphics& g, juce::Rectangle<float> grid, float keyWidth) const
    {
        for (auto& problem : model.problems)
        {
            if (! problem.note.has_value() || *problem.note < firstKey || *problem.note > lastKey
                || problem.diagnostic.severity != Diagnostic::Severity::problem)
                continue;

            const auto column =
                juce::Rectangle<float> (getKeyX (*problem.note), grid.getY(), keyWidth, grid.getHeight());
            g.setColour (MapColours::problem.withAlpha (0.5f));
            g.fillRect (column);
            g.setColour (MapColours::problem);
            g.drawRect (column, 1.5f);
        }
    }

    // The keyboard: white keys, then black keys over them, each root marked, the Cs named.
    void KeyMapView::paintKeyboard (juce::Graphics& g, float keyWidth) const
    {
        const auto keyboard = getKeyboardArea();
        std::vector<bool> isRoot (128, false), isChosen (128, false);

        for (auto& rectangle : model.rectangles)
        {
            const auto root = (size_t) juce::jlimit (0, 127, rectangle.root);
            isRoot[root] = true;
            isChosen[root] = isChosen[root] || rectangle.chosen;
        }

        for (int key = firstKey; key <= lastKey; ++key)
        {
            const auto keyArea =
                juce::Rectangle<float> (getKeyX (key), keyboard.getY(), keyWidth, keyboard.getHeight());
            g.setColour (juce::Colour (0xffe8e8e8));
            g.fillRect (keyArea);

            if (isBlackKey (key))
            {
                g.setColour (juce::Colour (0xff202020));
                g.fillRect (keyArea.withHeight (keyboard.getHeight() * 0.62f));
            }

            g.setColour (juce::Colour (0xff505050));
            g.drawRect (keyArea, 0.5f);

            if (isRoot[(size_t) key])
            {
                g.setColour (isChosen[(size_t) key] ? MapColours::chosen : MapColours::root);
                g.fillEllipse (keyArea.getCentreX() - 3.5f, keyboard.getY() + 4.0f, 7.0f, 7.0f);
            }

            if (key % 12 == 0)
            {
                g.setColour (juce::Colours::black);
                g.setFont (10.0f);
                g.drawText (getNoteName (key, middleC),
                            juce::Rectangle<float> (keyArea.getX(), keyboard.getBottom() - 13.0f, 30.0f, 12.0f),
                            juce::Justification::centredLeft);
            }
        }
    }

    void KeyMapView::selectAndTell (int line)
    {
        setSelectedLine (line);

        if (onSelectionChanged != nullptr)
            onSelectionChanged (selectedLine);
    }

    int KeyMapView::findKeyAt (float x) const
    {
        const auto grid = getGridArea();
        const auto key = firstKey
                         + (int) std::floor ((x - grid.getX()) / juce::jmax (1.0f, grid.getWidth())
                                             * (float) (lastKey - firstKey + 1));
        return juce::jlimit (firstKey, lastKey, key);
    }

    juce::Point<float> KeyMapView::getKeyCentre (int key) const
    {
        const auto keyboard = getKeyboardArea();
        const auto keyWidth = keyboard.getWidth() / (float) (lastKey - firstKey + 1);
        return { getKeyX (key) + keyWidth / 2.0f, keyboard.getY() + keyboard.getHeight() * 0.8f };
    }

    void KeyMapView::mouseDown (const juce::MouseEvent& event)
    {
        grabKeyboardFocus();
        const auto hit = findHit (event.position);

        if (beginEdit (event, hit))
            return;

        const auto line = hit.line;

        if (! event.mods.isLeftButtonDown() || soundingNote >= 0)
            return;

        // A zone plays the key under the mouse, as loud as the height of the press on the velocity
        // axis; the keyboard plays its key at one velocity.
        if (getKeyboardArea().contains (event.position))
        {
            soundingNote = findKeyAt (event.position.x);

            if (onNoteDown != nullptr)
                onNoteDown (soundingNote, keyboardVelocity);
        }
        else if (line >= 0)
        {
            const auto& rectangle = *std::find_if (model.rectangles.rbegin(),
                                                   model.rectangles.rend(),
                                                   [&] (const MapRectangle& r) { return r.line == line; });
            const auto grid = getGridArea();
            const auto velocity =
                juce::roundToInt ((grid.getBottom() - event.position.y) / juce::jmax (1.0f, grid.getHeight()) * 127.0f);
            soundingNote = findKeyAt (event.position.x);

            if (onNoteDown != nullptr)
                onNoteDown (soundingNote, juce::jlimit (juce::jmax (1, rectangle.loVel), rectangle.hiVel, velocity));
        }
    }

    void KeyMapView::mouseUp (const juce::MouseEvent& event)
    {
        endEdit (event);

        if (soundingNote < 0)
            return;

        const auto note = std::exchange (soundingNote, -1);

        if (onNoteUp != nullptr)
            onNoteUp (note);
    }

    void KeyMapView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
    {
        const auto span = lastKey - firstKey;

        if (event.mods.isCtrlDown() || event.mods.isCommandDown())
        {
            // Zoom about the key under the mouse.
            const auto grid = getGridArea();
            const auto anchor =
                firstKey + (int) ((event.position.x - grid.getX()) / juce::jmax (1.0f, grid.getWidth()) * (float) span);
            const auto newSpan = juce::jlimit (11, 127, span + (wheel.deltaY > 0 ? -6 : 6));
            firstKey = juce::jlimit (0, 127 - newSpan, anchor - newSpan / 2);
            lastKey = firstKey + newSpan;
        }
        else
        {
            const auto delta = (wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY) > 0 ? -3 : 3;
            firstKey = juce::jlimit (0, 127 - span, firstKey + delta);
            lastKey = firstKey + span;
        }

        repaint();
    }

    void KeyMapView::moveSelection (int dx, int dy)
    {
        if (model.rectangles.empty())
            return;

        if (selectedLine < 0)
        {
            selectAndTell (model.rectangles.front().line);
            return;
        }

        const auto& current = model.rectangles[(size_t) selectedLine];
        int best = -1;
        int bestDistance = std::numeric_limits<int>::max();

        for (auto& other : model.rectangles)
        {
            if (other.line == current.line)
                continue;

            int distance = 0;

            if (dx != 0)
            {
                // The nearest rectangle further along the keys, on the nearest velocities.
                const auto step = (other.loKey - current.loKey) * dx;

                if (step <= 0)
                    continue;

                distance = step * 256 + std::abs (other.loVel - current.loVel);
            }
            else
            {
                // The next layer up or down over the same keys; takes and halves that share a
                // place follow each other in their lines' order.
                const auto overlaps = other.loKey <= current.hiKey && other.hiKey >= current.loKey;
                const auto step = (other.loVel - current.loVel) * dy;

                if (! overlaps || step < 0 || (step == 0 && (other.line - current.line) * dy <= 0))
                    continue;

                distance = step * 256 + std::abs (other.loKey - current.loKey);
            }

            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = other.line;
            }
        }

        if (best >= 0)
            selectAndTell (best);
    }

    bool KeyMapView::keyPressed (const juce::KeyPress& key)
    {
        if (editKeyPressed (key))
            return true;

        if (key.getModifiers().isAnyModifierKeyDown())
            return false;

        if (key == juce::KeyPress::leftKey)
            moveSelection (-1, 0);
        else if (key == juce::KeyPress::rightKey)
            moveSelection (1, 0);
        else if (key == juce::KeyPress::upKey)
            moveSelection (0, 1);
        else if (key == juce::KeyPress::downKey)
            moveSelection (0, -1);
        else
            return false;

        return true;
    }

    juce::String KeyMapView::getTooltip()
    {
        const auto position = getMouseXYRelative().toFloat();
        const auto line = findRectangleAt (position);

        if (const auto leftOut = getLeftOutTooltip (position, line); leftOut.isNotEmpty())
            return leftOut;

        const auto grid = getGridArea();

        // Over a problem's column, drawn over the zones beneath: what the problem is.
        if (grid.contains (position))
        {
            const auto key =
                firstKey + (int) ((position.x - grid.getX()) / grid.getWidth() * (float) (lastKey - firstKey + 1));
            juce::StringArray words;

            for (auto& problem : model.problems)
                if (problem.note == key && problem.diagnostic.severity == Diagnostic::Severity::problem)
                    words.add (problem.words);

            if (! words.isEmpty())
                return words.joinIntoString ("\n");
        }

        if (line >= 0 && line < (int) lines.size())
            return describeLine (lines[(size_t) line], middleC);

        return {};
    }
} // namespace sorvane
