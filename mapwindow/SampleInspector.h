// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The inspector of the samples selected on the map: a field for each value a musician may choose
// (root, keys, velocities, tuning, volume, pan, start and loop), showing what the plan gives them,
// or nothing where the samples selected differ; a field edited is handed on as its text, for the
// window to read into the choices or refuse with a word.
#include "MapEdits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace sorvane
{
    class SampleInspector final : public juce::Component
    {
    public:
        SampleInspector();

        /** One sample selected: its line where the plan has it (none for one left out and gone from
            the lines), its choice and what its fields are read against.
        */
        struct Sample
        {
            juce::String file;
            const MapLine* line = nullptr;
            const SampleChoice* choice = nullptr;
            FieldContext context;
            bool leftOut = false;
        };

        /** Shows the selection; a field being typed in keeps its text. */
        void show (const std::vector<Sample>& samples);

        /** Shows the fields without taking edits, with why (none for editable, as it opens). */
        void setReadOnly (const juce::String& why);

        /** Says why the text typed was not taken. */
        void refuse (const juce::String& words);

        /** Called with the field and its text when one is edited (Return, or the keyboard leaving it). */
        std::function<void (ChoiceField field, const juce::String& text)> onFieldEdited;

        /** Called when Put back is pressed for the samples left out among those selected. */
        std::function<void()> onPutBack;

        static constexpr int numFields = 9;

        juce::TextEditor& getEditor (ChoiceField field) noexcept { return fields[(size_t) field].editor; }
        juce::Button& getPutBack() noexcept { return btnPutBack; }
        juce::String getMessage() const { return labelMessage.getText(); }

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        struct Field
        {
            juce::Label name;
            juce::TextEditor editor;
            juce::Label beside; ///< the frames, beside a position in seconds
            juce::String shown; ///< the text shown before the musician typed
        };

        void commit (ChoiceField field);

        std::array<Field, numFields> fields;
        juce::Label labelHeading, labelMessage;
        juce::TextButton btnPutBack { "Put back" };
        bool showing = false;
        juce::String readOnlyWords;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleInspector)
    };
} // namespace sorvane
