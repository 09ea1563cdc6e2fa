// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlValues.h"

#include "preset/NumberText.h"

#include <cmath>
#include <map>

namespace sorvane
{
    namespace
    {
        struct Target
        {
            const char* parameter;
            const char* attribute;
            bool onGroups, onGroup; ///< the levels it may be bound at: "instrument" and "group"
            bool isSwitch; ///< true or false, rather than a number
        };

        // The bound parameters the player plays, and the attribute each sets.
        const Target targets[] = {
            { "AMP_VOLUME", "volume", true, true, false },
            { "GLOBAL_TUNING", "globalTuning", true, false, false },
            { "GROUP_TUNING", "groupTuning", false, true, false },
            { "PAN", "pan", true, true, false },
            { "AMP_VEL_TRACK", "ampVelTrack", true, true, false },
            { "ENV_ATTACK", "attack", true, true, false },
            { "ENV_DECAY", "decay", true, true, false },
            { "ENV_SUSTAIN", "sustain", true, true, false },
            { "ENV_RELEASE", "release", true, true, false },
            { "ENABLED", "enabled", false, true, true },
            { "AMP_ENV_ENABLED", "ampEnvEnabled", false, true, true },
        };

        std::optional<double> number (const juce::XmlElement& element, const char* name)
        {
            if (! element.hasAttribute (name))
                return {};

            const auto text = element.getStringAttribute (name).trim();
            return text.containsOnly ("0123456789.-+eE") ? readNumberText (text) : std::nullopt;
        }

        // A table's "in,out;in,out" points, read between them and held past its ends.
        std::optional<double> readTable (const juce::String& text, double value)
        {
            std::vector<std::pair<double, double>> points;

            for (auto& pair : juce::StringArray::fromTokens (text, ";", ""))
            {
                const auto parts = juce::StringArray::fromTokens (pair, ",", "");

                if (parts.size() != 2)
                    return {};

                const auto in = readNumberText (parts[0]), out = readNumberText (parts[1]);

                if (! in.has_value() || ! out.has_value())
                    return {};

                points.emplace_back (*in, *out);
            }

            if (points.size() < 2)
                return {};

            if (value <= points.front().first)
                return points.front().second;

            for (size_t i = 1; i < points.size(); ++i)
                if (value <= points[i].first)
                {
                    const auto& [x0, y0] = points[i - 1];
                    const auto& [x1, y1] = points[i];
                    return x1 > x0 ? y0 + (value - x0) / (x1 - x0) * (y1 - y0) : y1;
                }

            return points.back().second;
        }

        /** What the binding passes on for the control's value, as text; empty where it cannot say. */
        juce::String translate (const juce::XmlElement& binding, const juce::XmlElement& control, bool isSwitch)
        {
            const auto translation = binding.getStringAttribute ("translation", "linear").trim();

            if (translation == "fixed_value")
                return binding.getStringAttribute ("translationValue").trim();

            const auto value = number (control, "value");

            if (! value.has_value())
                return {};

            std::optional<double> out;

            if (translation == "table")
            {
                out = readTable (binding.getStringAttribute ("translationTable", "0,0;1,1"), *value);
            }
            else if (translation == "linear")
            {
                // Without an output range the value is passed on as it is.
                if (binding.hasAttribute ("translationOutputMin") || binding.hasAttribute ("translationOutputMax"))
                {
                    const auto lo = number (control, "minValue").value_or (0.0);
                    const auto hi = number (control, "maxValue").value_or (1.0);
                    auto t = hi > lo ? juce::jlimit (0.0, 1.0, (*value - lo) / (hi - lo)) : 0.0;

                    if (binding.getStringAttribute ("translationReversed").trim() == "true")
                        t = 1.0 - t;

                    const auto outLo = number (binding, "translationOutputMin").value_or (0.0);
                    const auto outHi = number (binding, "translationOutputMax").value_or (1.0);
                    out = outLo + t * (outHi - outLo);
                }
                else
                {
                    out = value;
                }
            }

            if (! out.has_value())
                return {};

            if (isSwitch)
                return *out >= 0.5 ? "true" : "false";

            return juce::String (*out, 6, false);
        }

        class Applier
        {
        public:
            explicit Applier (juce::XmlElement& r) : root (&r), groups (r.getChildByName ("groups")) {}

            void visit (juce::XmlElement& element, const juce::String& label)
            {
                for (auto* child : element.getChildIterator())
                {
                    if (child->hasTagName ("binding"))
                        apply (*child, element, label);
                    else
                        visit (*child,
                               child->getStringAttribute ("label",
                                                          child->getStringAttribute ("name", child->getTagName())));
                }
            }

            juce::StringArray unapplied;

        private:
            void apply (const juce::XmlElement& binding, const juce::XmlElement& control, const juce::String& label)
            {
                // A binding turned off, or one that waits for the control to move, sets nothing as it loads.
                if (binding.getStringAttribute ("enabled").trim() == "false"
                    || binding.getStringAttribute ("triggerOnLoad").trim() == "false")
                    return;

                const auto type = binding.getStringAttribute ("type").trim();
                const auto level = binding.getStringAttribute ("level").trim();
                const auto parameter = binding.getStringAttribute ("parameter").trim();
                const auto what = "'" + label + "' (" + type + " " + level + " " + parameter + ")";
                const Target* target = nullptr;

                for (auto& candidate : targets)
                    if (parameter == candidate.parameter)
                        target = &candidate;

                // Menus and buttons set their values through the state or option chosen.
                const auto isKnob =
                    control.hasAttribute ("value") && ! control.hasTagName ("option") && ! control.hasTagName ("state");
                const auto atInstrument = level == "instrument" && target != nullptr && target->onGroups;
                const auto atGroup = level == "group" && target != nullptr && target->onGroup;

                if (type == "effect" && isKnob)
                    return applyToLowPass (binding, control, level, parameter, what);

                if (type != "amp" || (! atInstrument && ! atGroup) || ! isKnob || groups == nullptr)
                    return (void) unapplied.add (what);

                juce::XmlElement* element = groups;

                if (atGroup)
                {
                    const auto index =
                        number (binding, binding.hasAttribute ("groupIndex") ? "groupIndex" : "position");
                    element = index.has_value() && *index >= 0 ? nthGroup ((int) *index) : nullptr;
                }

                const auto value = translate (binding, control, target->isSwitch);

                if (element == nullptr || value.isEmpty())
                    return (void) unapplied.add (what);

                element->setAttribute (target->attribute, value);
            }

            // A knob on a low-pass effect's cutoff or resonance, the effects the player plays: the
            // instrument's effect at its position, or a group's.
            void applyToLowPass (const juce::XmlElement& binding,
                                 const juce::XmlElement& control,
                                 const juce::String& level,
                                 const juce::String& parameter,
                                 const juce::String& what)
            {
                const auto* attribute = parameter == "FX_FILTER_FREQUENCY"   ? "frequency"
                                        : parameter == "FX_FILTER_RESONANCE" ? "resonance"
                                                                             : nullptr;
                juce::XmlElement* owner = level == "instrument" ? root : nullptr;

                if (level == "group" && groups != nullptr)
                    if (const auto index = number (binding, "groupIndex"); index.has_value() && *index >= 0)
                        owner = nthGroup ((int) *index);

                auto* effects = owner != nullptr ? owner->getChildByName ("effects") : nullptr;
                const auto position = number (binding, "position");
                auto* effect = effects != nullptr && position.has_value() && *position >= 0
                                   ? effects->getChildElement ((int) *position)
                                   : nullptr;
                const auto type = effect != nullptr ? effect->getStringAttribute ("type") : juce::String();
                const auto value = translate (binding, control, false);

                if (attribute == nullptr || ! type.startsWith ("lowpass") || value.isEmpty())
                    return (void) unapplied.add (what);

                effect->setAttribute (attribute, value);
            }

            juce::XmlElement* nthGroup (int index) const
            {
                int n = 0;

                for (auto* group : groups->getChildWithTagNameIterator ("group"))
                    if (n++ == index)
                        return group;

                return nullptr;
            }

            juce::XmlElement* root;
            juce::XmlElement* groups;
        };
    } // namespace

    juce::StringArray applyControlValues (juce::XmlElement& root)
    {
        Applier applier (root);

        for (auto* child : root.getChildIterator())
            if (child->hasTagName ("ui"))
                applier.visit (*child, "ui");

        return applier.unapplied;
    }
} // namespace sorvane
