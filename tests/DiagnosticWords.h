// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The words sorvane-batch shows for the mapping's diagnostics, which the tests compare.
#include "batch/FlagWords.h"
#include "mapping/Diagnostic.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The words for a diagnostic, or nothing for none. */
inline juce::String wordsOf (const std::optional<sorvane::Diagnostic>& diagnostic,
                             sorvane::MiddleC middleC = sorvane::MiddleC::c4)
{
    return diagnostic.has_value() ? sorvane::describeDiagnostic (*diagnostic, middleC, sorvane::getFlagWords())
                                  : juce::String();
}

/** "<file>: <words>" for each diagnostic of a severity, in order. */
inline juce::StringArray linesOf (const std::vector<sorvane::Diagnostic>& diagnostics,
                                  sorvane::Diagnostic::Severity severity,
                                  sorvane::MiddleC middleC = sorvane::MiddleC::c4)
{
    juce::StringArray lines;

    for (auto& d : diagnostics)
        if (d.severity == severity)
            lines.add ((d.fileName.isEmpty() ? juce::String() : d.fileName + ": ") + wordsOf (d, middleC));

    return lines;
}

/** The kinds of the diagnostics of one severity, in order: what the tests hold the mapping to beside its words. */
inline std::vector<sorvane::Diagnostic::Kind> kindsOf (const std::vector<sorvane::Diagnostic>& diagnostics,
                                                       sorvane::Diagnostic::Severity severity)
{
    std::vector<sorvane::Diagnostic::Kind> kinds;

    for (auto& d : diagnostics)
        if (d.severity == severity)
            kinds.push_back (d.kind);

    return kinds;
}

/** The diagnostics of one severity. */
inline std::vector<sorvane::Diagnostic> ofSeverity (const std::vector<sorvane::Diagnostic>& diagnostics,
                                                    sorvane::Diagnostic::Severity severity)
{
    std::vector<sorvane::Diagnostic> found;

    for (auto& d : diagnostics)
        if (d.severity == severity)
            found.push_back (d);

    return found;
}
