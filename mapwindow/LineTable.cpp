// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineTable.h"

#include "FittedText.h"
#include "MapColours.h"

#include <algorithm>
#include <numeric>

namespace sorvane
{
    LineTable::LineTable()
    {
        table.setModel (this);
        table.setTitle ("Preset lines");
        table.setColour (juce::ListBox::backgroundColourId, MapColours::panel);
        table.setRowHeight (20);
        table.setMultipleSelectionEnabled (false);

        auto& header = table.getHeader();
        const auto add = [&] (const char* name, int id, int width)
        { header.addColumn (name, id, width, 30, -1, juce::TableHeaderComponent::defaultFlags); };
        add ("File", file, 116);
        add ("Root", root, 58);
        add ("Source", source, 54);
        add ("Keys", keys, 132);
        add ("Velocities", velocities, 60);
        add ("Layer", layer, 40);
        add ("Take", take, 34);
        add ("Side", side, 32);
        add ("Tuning", tuning, 48);
        add ("Loop", loop, 58);
        add ("Pitch heard", heard, 84);
        addAndMakeVisible (table);
    }

    LineTable::~LineTable() { table.setModel (nullptr); }

    void LineTable::resized()
    {
        table.setBounds (getLocalBounds());
        fitColumns();
    }

    juce::Font LineTable::getCellFont() { return juce::Font (12.5f); }

    void LineTable::fitColumns()
    {
        // Each column as wide as what it holds, and every column in view: narrowed as the window
        // is, first to the short forms of its texts, then with an ellipsis and the whole on hover.
        auto& header = table.getHeader();
        const auto cellFont = getCellFont();
        const juce::Font headingFont ((float) header.getHeight() * 0.5f, juce::Font::bold);

        if (widthsOfTexts.size() > 20000)
            widthsOfTexts.clear();

        const auto measure = [&] (const juce::String& text)
        {
            const auto known = widthsOfTexts.find (text);

            if (known != widthsOfTexts.end())
                return known->second;

            return widthsOfTexts[text] = getTextWidth (cellFont, text);
        };

        std::vector<ColumnNeed> needs;

        for (int i = 0; i < header.getNumColumns (false); ++i)
        {
            const auto id = header.getColumnIdOfIndex (i, false);
            ColumnNeed need;
            // The heading's own margins, and room for the sort arrow beside the column sorted by.
            need.heading = getTextWidth (headingFont, header.getColumnName (id)) + 10
                           + (id == sortColumn ? header.getHeight() / 2 : 0);

            for (auto& row : rows)
            {
                const auto& text = getCellText (row, id);

                if (text.isEmpty())
                    continue;

                need.whole = juce::jmax (need.whole, measure (text) + cellMargin);
                need.shortForm = juce::jmax (need.shortForm, measure (getShortForm (text)) + cellMargin);
            }

            needs.push_back (need);
        }

        const auto available =
            table.getWidth() - (table.getViewport() != nullptr ? table.getViewport()->getScrollBarThickness() : 0) - 2;

        if (needs == fittedNeeds && available == fittedWidth)
            return;

        fittedNeeds = needs;
        fittedWidth = available;
        const auto widths = sorvane::fitColumns (needs, available);

        for (int i = 0; i < (int) widths.size(); ++i)
            header.setColumnWidth (header.getColumnIdOfIndex (i, false), widths[(size_t) i]);
    }

    juce::String LineTable::getWholeCellText (int row, int column) const
    {
        return row >= 0 && row < (int) order.size() ? getCellText (rows[(size_t) order[(size_t) row]], column)
                                                    : juce::String();
    }

    juce::String LineTable::getShownCellText (int row, int column, int width) const
    {
        return getShownText (getCellFont(), getWholeCellText (row, column), width - cellMargin);
    }

    void LineTable::setRows (const std::vector<MapRow>& newRows, const std::vector<MapLine>& newLines)
    {
        const auto selected = [&]
        {
            const auto row = table.getSelectedRow();
            return row >= 0 && row < (int) order.size() ? order[(size_t) row] : -1;
        }();

        rows = newRows;
        lines = newLines;
        sortRows();

        // Rows gone with a new plan are no selection of the musician's.
        const juce::ScopedValueSetter<bool> quiet (settingSelection, true);
        table.updateContent();
        fitColumns();
        setSelectedLine (selected < (int) rows.size() ? selected : -1);
        table.repaint();
    }

    void LineTable::sortRows()
    {
        order.resize (rows.size());
        std::iota (order.begin(), order.end(), 0);

        if (sortColumn == 0)
            return;

        // Numbers sort as numbers: the root, the keys and velocities by their lowest, the take.
        const auto key = [this] (int line) -> juce::int64
        {
            const auto& entry = lines[(size_t) line].entry;

            switch (sortColumn)
            {
                case root:
                    return entry.rootNote;
                case keys:
                    return entry.loNote * 128 + entry.hiNote;
                case velocities:
                    return entry.loVel * 128 + entry.hiVel;
                case take:
                    return entry.seqPosition;
                case tuning:
                    return entry.tuningCents;
                case loop:
                    return entry.loop.has_value() ? entry.loop->start : -1;
                default:
                    return 0;
            }
        };
        const auto numeric = sortColumn == root || sortColumn == keys || sortColumn == velocities || sortColumn == take
                             || sortColumn == tuning || sortColumn == loop;

        std::stable_sort (order.begin(),
                          order.end(),
                          [&] (int a, int b)
                          {
                              const auto less =
                                  numeric ? key (a) < key (b)
                                          : getCellText (rows[(size_t) a], sortColumn)
                                                    .compareNatural (getCellText (rows[(size_t) b], sortColumn))
                                                < 0;
                              const auto greater =
                                  numeric ? key (b) < key (a)
                                          : getCellText (rows[(size_t) b], sortColumn)
                                                    .compareNatural (getCellText (rows[(size_t) a], sortColumn))
                                                < 0;
                              return sortForwards ? less : greater;
                          });
    }

    void LineTable::setSelectedLine (int line)
    {
        const juce::ScopedValueSetter<bool> quiet (settingSelection, true);
        const auto found = std::find (order.begin(), order.end(), line);

        if (found == order.end())
            table.deselectAllRows();
        else
            table.selectRow ((int) (found - order.begin()));
    }

    int LineTable::getNumRows() { return (int) rows.size(); }

    void LineTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
    {
        g.fillAll (selected ? MapColours::focus.withAlpha (0.45f)
                            : (row % 2 == 0 ? MapColours::panel : MapColours::panel.brighter (0.06f)));
    }

    const juce::String& LineTable::getCellText (const MapRow& row, int column) const
    {
        switch (column)
        {
            case file:
                return row.file;
            case root:
                return row.root;
            case source:
                return row.source;
            case keys:
                return row.keys;
            case velocities:
                return row.velocities;
            case layer:
                return row.layer;
            case take:
                return row.take;
            case side:
                return row.side;
            case tuning:
                return row.tuning;
            case loop:
                return row.loop;
            default:
                return row.heard;
        }
    }

    void LineTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
    {
        if (row < 0 || row >= (int) order.size())
            return;

        g.setColour (MapColours::text);
        g.setFont (getCellFont());
        g.drawText (
            getShownCellText (row, column, width), 4, 0, width - 6, height, juce::Justification::centredLeft, true);
    }

    juce::String LineTable::getCellTooltip (int row, int column)
    {
        if (row < 0 || row >= (int) order.size())
            return {};

        // A cell narrowed shows the whole of its text on hover; any other, the line's file.
        const auto& text = getCellText (rows[(size_t) order[(size_t) row]], column);
        const auto width = table.getHeader().getColumnWidth (column);
        return getTextWidth (getCellFont(), text) > width - cellMargin ? text : rows[(size_t) order[(size_t) row]].file;
    }

    void LineTable::sortOrderChanged (int column, bool forwards)
    {
        const auto selected = [&]
        {
            const auto row = table.getSelectedRow();
            return row >= 0 && row < (int) order.size() ? order[(size_t) row] : -1;
        }();

        sortColumn = column;
        sortForwards = forwards;
        sortRows();
        table.updateContent();
        fitColumns();
        setSelectedLine (selected);
        table.repaint();
    }

    void LineTable::selectedRowsChanged (int lastRowSelected)
    {
        if (settingSelection || onSelectionChanged == nullptr)
            return;

        onSelectionChanged (
            lastRowSelected >= 0 && lastRowSelected < (int) order.size() ? order[(size_t) lastRowSelected] : -1);
    }
} // namespace sorvane
