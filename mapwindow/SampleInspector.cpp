// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleInspector.h"

#include "MapColours.h"

namespace sorvane
{
    static constexpr std::array<const char*, SampleInspector::numFields> fieldNames {
        "Root", "Keys", "Velocities", "Tuning", "Volume", "Pan", "Start", "Loop start", "Loop end"
    };

    static constexpr std::array<const char*, SampleInspector::numFields> fieldTips {
        "The note the sample sounds at its own pitch: a name such as C4, or a key from 0 to 127",
        "The keys it plays on: one note, or two such as C3 to B3",
        "The velocities it plays at: such as 1 to 63",
        "Its tuning in cents: -6 lowers it by six cents",
        "Its level in dB: 0 as recorded",
        "Its place between the speakers: L100, C, R100 (or -100 to 100)",
        "Where it starts playing: in seconds, or in frames (\"480 frames\")",
        "Where its loop starts: in seconds or frames, or off for none",
        "Where its loop ends (that frame included): in seconds or frames, or off for none"
    };

    SampleInspector::SampleInspector()
    {
        setTitle ("Sample");

        for (size_t i = 0; i < fields.size(); ++i)
        {
            auto& field = fields[i];
            const auto which = (ChoiceField) i;
            field.name.setText (fieldNames[i], juce::dontSendNotification);
            field.name.setColour (juce::Label::textColourId, MapColours::dimText);
            field.name.setJustificationType (juce::Justification::centredRight);
            field.name.setFont (juce::Font (13.0f));
            field.beside.setColour (juce::Label::textColourId, MapColours::dimText);
            field.beside.setFont (juce::Font (12.0f));
            field.editor.setTitle (fieldNames[i]);
            field.editor.setTooltip (fieldTips[i]);
            field.editor.setFont (juce::Font (13.0f));
            field.editor.setIndents (4, 3);
            field.editor.setSelectAllWhenFocused (true);
            field.editor.setEscapeAndReturnKeysConsumed (true);
            field.editor.onReturnKey = [this, which] { commit (which); };
            field.editor.onFocusLost = [this, which] { commit (which); };
            field.editor.onEscapeKey = [this, i]
            {
                fields[i].editor.setText (fields[i].shown, false);
                labelMessage.setText ({}, juce::dontSendNotification);
            };

            for (auto* c : std::initializer_list<juce::Component*> { &field.name, &field.editor, &field.beside })
                addAndMakeVisible (*c);
        }

        labelHeading.setColour (juce::Label::textColourId, MapColours::text);
        labelHeading.setFont (juce::Font (13.0f, juce::Font::bold));
        labelMessage.setColour (juce::Label::textColourId, MapColours::problem.brighter (0.3f));
        labelMessage.setFont (juce::Font (13.0f));
        btnPutBack.setTooltip ("Put the samples left out back in the preset (Ctrl+Z undoes the leaving out too)");
        btnPutBack.onClick = [this]
        {
            if (onPutBack != nullptr)
                onPutBack();
        };

        addAndMakeVisible (labelHeading);
        addAndMakeVisible (labelMessage);
        addChildComponent (btnPutBack);
        show ({});
    }

    void SampleInspector::show (const std::vector<Sample>& samples)
    {
        showing = true;
        const auto planned = std::count_if (samples.begin(), samples.end(), [] (auto& s) { return s.line != nullptr; });
        const auto leftOut = std::count_if (samples.begin(), samples.end(), [] (auto& s) { return s.leftOut; });

        juce::String heading;

        if (samples.empty())
            heading = readOnlyWords.isEmpty() ? "Select a zone on the map to edit it" : "Select a zone on the map";
        else if (samples.size() == 1)
            heading = samples.front().file;
        else
            heading = juce::String ((int) samples.size()) + " samples selected";

        if (leftOut > 0)
            heading << (samples.size() == 1 ? ": left out of the preset"
                                            : ", " + juce::String ((int) leftOut) + " left out");

        labelHeading.setText (heading, juce::dontSendNotification);
        btnPutBack.setVisible (leftOut > 0 && readOnlyWords.isEmpty());

        for (size_t i = 0; i < fields.size(); ++i)
        {
            auto& field = fields[i];
            const auto which = (ChoiceField) i;
            juce::String text, frames;
            bool same = true, first = true;

            for (auto& sample : samples)
            {
                if (sample.line == nullptr)
                    continue;

                const auto value = describeField (*sample.line, which, sample.context);
                juce::String framesHere;

                if (which == ChoiceField::start || which == ChoiceField::loopStart || which == ChoiceField::loopEnd)
                {
                    const auto& entry = sample.line->entry;
                    const auto position =
                        which == ChoiceField::start ? std::optional<juce::int64> (entry.start.value_or (0))
                        : ! entry.loop.has_value()
                            ? std::nullopt
                            : std::optional<juce::int64> (which == ChoiceField::loopStart ? entry.loop->start
                                                                                          : entry.loop->end);

                    if (position.has_value() && sample.context.sampleRate > 0)
                        framesHere = juce::String (*position) + " fr";
                }

                same = same && (first || (value == text && framesHere == frames));
                text = value;
                frames = framesHere;
                first = false;
            }

            // Samples that differ show nothing, and say so.
            if (! same)
                text = frames = {};

            field.editor.setTextToShowWhenEmpty (! same ? "mixed" : "", MapColours::dimText);
            field.editor.setEnabled (planned > 0);
            field.editor.setReadOnly (readOnlyWords.isNotEmpty());
            field.beside.setText (frames, juce::dontSendNotification);

            if (! field.editor.hasKeyboardFocus (true) || field.editor.getText() == field.shown)
                field.editor.setText (text, false);

            field.shown = text;
        }

        labelMessage.setText (readOnlyWords, juce::dontSendNotification);
        labelMessage.setTooltip (readOnlyWords);
        showing = false;
    }

    void SampleInspector::setReadOnly (const juce::String& why)
    {
        readOnlyWords = why;

        // Not a refusal: a word on what the fields are.
        labelMessage.setColour (juce::Label::textColourId,
                                why.isEmpty() ? MapColours::problem.brighter (0.3f) : MapColours::dimText);
    }

    void SampleInspector::refuse (const juce::String& words)
    {
        labelMessage.setText (words, juce::dontSendNotification);
    }

    void SampleInspector::commit (ChoiceField field)
    {
        auto& f = fields[(size_t) field];

        if (showing || readOnlyWords.isNotEmpty() || f.editor.getText() == f.shown)
            return;

        labelMessage.setText ({}, juce::dontSendNotification);

        // Taken, the text gives way to the value as the plan shows it; refused, it stays to be put
        // right.
        const auto typed = std::exchange (f.shown, f.editor.getText());

        if (onFieldEdited != nullptr)
            onFieldEdited (field, f.editor.getText());

        if (labelMessage.getText().isNotEmpty())
            f.shown = typed;
    }

    void SampleInspector::paint (juce::Graphics& g)
    {
        g.setColour (MapColours::panel);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
    }

    void SampleInspector::resized()
    {
        // A heading over three rows of three fields, each a name, a box and the frames beside it.
        auto area = getLocalBounds().reduced (6, 4);
        auto heading = area.removeFromTop (20);
        btnPutBack.setBounds (heading.removeFromRight (80).reduced (0, 1));
        labelMessage.setBounds (heading.removeFromRight (heading.getWidth() / 2));
        labelHeading.setBounds (heading);

        const auto rowHeight = juce::jmin (24, (area.getHeight() - 4) / 3);
        const auto columnWidth = area.getWidth() / 3;

        for (size_t i = 0; i < fields.size(); ++i)
        {
            auto cell = juce::Rectangle<int> (area.getX() + (int) (i % 3) * columnWidth,
                                              area.getY() + 2 + (int) (i / 3) * (rowHeight + 2),
                                              columnWidth,
                                              rowHeight);
            fields[i].name.setBounds (cell.removeFromLeft (juce::jmin (74, cell.getWidth() / 3)));
            fields[i].beside.setBounds (cell.removeFromRight (juce::jmin (64, cell.getWidth() / 3)));
            fields[i].editor.setBounds (cell.reduced (2, 1));
        }
    }
} // namespace sorvane
