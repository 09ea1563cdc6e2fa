// SPDX-License-Identifier: GPL-3.0-or-later
#include "LeadingSilence.h"

#include <algorithm>
#include <unordered_map>

namespace sorvane
{
    void trimLeadingSilence (SampleMap& map, const std::vector<SampleReading>& readings, const MapOptions& options)
    {
        if (! options.trimSilence)
            return;

        // The files heard to start late, by name: most start at once, and a folder may hold a thousand.
        struct Hash
        {
            size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
        };

        std::unordered_map<juce::String, const FileNote*, Hash> late;

        for (auto& reading : readings)
            if (reading.file.soundStart.has_value())
                late.emplace (reading.fileName, &reading.file);

        if (late.empty())
            return;

        std::vector<Diagnostic> notices;

        for (auto& line : map.lines)
        {
            auto& entry = line.entry;
            const auto found = late.find (entry.fileName);

            if (found == late.end())
                continue;

            const auto choice = options.sampleChoices.find (entry.fileName);

            if (choice != options.sampleChoices.end() && choice->second.start.has_value())
                continue;

            const auto start = *found->second->soundStart;

            if (entry.loop.has_value() && start > entry.loop->start)
                continue;

            entry.start = start;
            line.start = ValueSource::audio;
            auto notice = aboutFile (Diagnostic::Kind::silenceTrimmed, entry.fileName, Diagnostic::Severity::notice);
            notice.number = start;
            notice.otherNumber = found->second->sampleRate;
            notices.push_back (std::move (notice));
        }

        // After the notices the mapping had, before its problems.
        const auto firstProblem =
            std::find_if (map.diagnostics.begin(),
                          map.diagnostics.end(),
                          [] (const Diagnostic& d) { return d.severity == Diagnostic::Severity::problem; });
        map.diagnostics.insert (firstProblem, notices.begin(), notices.end());
    }
} // namespace sorvane
