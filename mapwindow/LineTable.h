// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The table of a folder's preset lines, a row per line, sortable by any column; its selection is
// the map's.
#include "FittedText.h"
#include "MapModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <unordered_map>

namespace sorvane
{
    class LineTable final : public juce::Component, private juce::TableListBoxModel
    {
    public:
        LineTable();
        ~LineTable() override;

        void setRows (const std::vector<MapRow>& newRows, const std::vector<MapLine>& newLines);

        /** Selects the row of a line (-1 for none) without telling onSelectionChanged. */
        void setSelectedLine (int line);

        std::function<void (int line)> onSelectionChanged;

        void resized() override;

        juce::TableListBox& getTable() noexcept { return table; }

        /** The whole text of a cell, by the row shown, and what a cell of this width shows of it
            (its whole, its short form, or that cut).
        */
        juce::String getWholeCellText (int row, int column) const;
        juce::String getShownCellText (int row, int column, int width) const;

        /** The font the cells are drawn in, and the room beside their text. */
        static juce::Font getCellFont();
        static constexpr int cellMargin = 10;

    private:
        enum Column
        {
            file = 1,
            root,
            source,
            keys,
            velocities,
            layer,
            take,
            side,
            tuning,
            loop,
            heard
        };

        int getNumRows() override;
        void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
        void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
        void sortOrderChanged (int column, bool forwards) override;
        void selectedRowsChanged (int lastRowSelected) override;
        juce::String getCellTooltip (int row, int column) override;

        void sortRows();
        void fitColumns();
        const juce::String& getCellText (const MapRow& row, int column) const;

        juce::TableListBox table;
        std::vector<MapRow> rows;
        std::vector<MapLine> lines;
        std::vector<int> order; ///< the lines in the order the rows show them
        int sortColumn = 0;
        bool sortForwards = true;
        bool settingSelection = false;

        // The widths of the texts measured, and what the columns were last fitted to.
        std::unordered_map<juce::String, int> widthsOfTexts;
        std::vector<ColumnNeed> fittedNeeds;
        int fittedWidth = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LineTable)
    };
} // namespace sorvane
