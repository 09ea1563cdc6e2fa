// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A preset's XML parsed by a small reader of its own: elements, attributes in either quotes with
// the five named entities and character references, comments, CDATA, processing instructions
// and text (which a preset does not use), with ASCII names, to a bounded depth. The framework's
// XmlDocument reads past the end of some texts and loops forever on others, so a preset from
// outside never reaches it.
#include <juce_core/juce_core.h>

#include <memory>

namespace sorvane
{
    /** The document's root element, or nothing with error set to what is wrong and where. The
        bytes must be UTF-8. With keepText, the text between tags is kept as text elements (as
        other formats' documents hold their values); else it is passed over.
    */
    std::unique_ptr<juce::XmlElement>
        parsePresetXml (const char* bytes, size_t numBytes, int maxDepth, juce::String& error, bool keepText = false);
} // namespace sorvane
