// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The values a preset's controls are set to as it loads, applied as Decent Sampler applies them:
// a knob's value, through its binding's translation, set on the element the binding names, so
// that the zones are read with it.
#include <juce_core/juce_core.h>

namespace sorvane
{
    /** Sets each control's value, where its binding names an envelope, volume, tuning, pan,
        velocity tracking or a group's enabling of <groups> or a <group>, or a low-pass effect's
        cutoff or resonance, as that element's attribute. Returns the bindings it leaves out (other
        effects, modulators, other controls, what a menu or button sets), one a line.
    */
    juce::StringArray applyControlValues (juce::XmlElement& root);
} // namespace sorvane
