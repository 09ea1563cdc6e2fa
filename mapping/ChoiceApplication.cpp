// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChoiceApplication.h"

#include <cmath>
#include <tuple>
#include <unordered_map>

namespace sorvane
{
    ChoiceLookup::ChoiceLookup (const std::vector<SampleReading>& readings, const MapOptions& options)
        : first (readings.data())
    {
        const auto& chosen = options.sampleChoices;

        if (chosen.empty())
            return;

        choices.resize (readings.size());

        // The readings come in code-point order, as the choices do: mostly the next choice is the
        // one, and a search finds it where it is not.
        auto next = chosen.begin();

        for (size_t i = 0; i < readings.size(); ++i)
        {
            const auto& name = readings[i].fileName;

            if (next != chosen.end() && next->first == name)
            {
                choices[i] = &(next++)->second;
            }
            else if (const auto found = chosen.find (name); found != chosen.end())
            {
                choices[i] = &found->second;
                next = std::next (found);
            }
        }
    }

    bool leavesOutByChoice (const SampleChoice* choice, const juce::String& fileName, Placement& placement)
    {
        if (choice == nullptr || ! choice->leftOut)
            return false;

        placement.notices.push_back (
            aboutFile (Diagnostic::Kind::leftOutByChoice, fileName, Diagnostic::Severity::detail));
        return true;
    }

    void takePlaceChoice (const SampleChoice* choice, NameReading& name)
    {
        if (choice == nullptr)
            return;

        const auto settles = [] (std::optional<Diagnostic>& problem, Diagnostic::Kind kind)
        {
            if (problem.has_value() && problem->kind == kind)
                problem.reset();
        };

        // A chosen layer or take is numbered as a name numbers them, so that it is ordered among
        // the numbered ones the names give.
        if (choice->layer.has_value())
        {
            name.layer = { VelocityLayer::Kind::number, *choice->layer, juce::String (*choice->layer) };
            settles (name.layerProblem, Diagnostic::Kind::twoLayersInName);
        }

        if (choice->take.has_value())
        {
            name.take = RoundRobinTake { *choice->take, juce::String (*choice->take) };
            settles (name.takeProblem, Diagnostic::Kind::twoTakesInName);
        }

        if (choice->side.has_value())
        {
            name.side = *choice->side;
            settles (name.takeProblem, Diagnostic::Kind::bothSidesInName);
        }
    }

    std::optional<Diagnostic> checkPlaceChoice (const SampleChoice* choice, const juce::String& fileName)
    {
        if (choice == nullptr)
            return {};

        // A take is a name's "rr" and up to three digits.
        const std::tuple<const char*, const std::optional<int>&, int, int> places[] = {
            { "root", choice->root, 0, 127 }, { "layer", choice->layer, 1, 127 }, { "take", choice->take, 1, 999 }
        };

        for (auto& [what, value, lowest, highest] : places)
        {
            if (value.has_value() && (*value < lowest || *value > highest))
            {
                auto problem = aboutFile (Diagnostic::Kind::choiceOutOfRange, fileName);
                problem.token = what;
                problem.number = *value;
                return problem;
            }
        }

        return {};
    }

    bool takesFileLoop (const SampleChoice* choice, bool loops)
    {
        if (choice == nullptr)
            return loops;

        if (choice->loopStart.has_value() && choice->loopEnd.has_value())
            return false;

        return choice->loopOn.value_or (loops);
    }

    namespace
    {
        /** Checks each value the musician set for one line, and puts those that may be there in it. */
        class LineChoices
        {
        public:
            LineChoices (MapLine& l, const SampleChoice& c, const FileNote* f, std::vector<Diagnostic>& p)
                : line (l), entry (l.entry), choice (c), file (f), problems (p)
            {
            }

            void apply()
            {
                takeRange ("keys", choice.loNote, choice.hiNote, 0, entry.loNote, entry.hiNote);
                takeRange ("velocities", choice.loVel, choice.hiVel, 1, entry.loVel, entry.hiVel);

                if (const auto& cents = choice.tuningCents)
                {
                    if (std::abs (*cents) > 9600)
                        refuse ("tuning", *cents);
                    else
                        entry.tuningCents = *cents, line.tuning = *cents != 0 ? ValueSource::choice : ValueSource::none;
                }

                if (const auto& volume = choice.volumeDecibels)
                {
                    if (! (*volume >= -96.0 && *volume <= 24.0))
                        refuse ("volume", std::isfinite (*volume) ? (juce::int64) std::lround (*volume * 10.0) : 0);
                    else
                        entry.volumeDecibels = volume;
                }

                if (const auto& pan = choice.pan)
                {
                    if (*pan < -100 || *pan > 100)
                        refuse ("pan", *pan);
                    else
                        entry.pan = *pan;
                }

                takeLoop();

                if (const auto& start = choice.start)
                {
                    const auto lastFrame = entry.loop.has_value() ? entry.loop->start : getNumFrames() - 1;

                    if (*start < 0 || *start > lastFrame)
                        refuse ("start", *start, getNumFrames());
                    else
                        entry.start = start, line.start = ValueSource::choice;
                }
            }

        private:
            juce::int64 getNumFrames() const { return file != nullptr ? file->numFrames : 0; }

            void takeRange (const char* what,
                            const std::optional<int>& chosenLo,
                            const std::optional<int>& chosenHi,
                            int lowest,
                            int& lo,
                            int& hi)
            {
                if (! chosenLo.has_value() && ! chosenHi.has_value())
                    return;

                const auto newLo = chosenLo.value_or (lo), newHi = chosenHi.value_or (hi);

                if (newLo < lowest || newHi > 127 || newLo > newHi)
                    return refuse (what, newLo, newHi);

                lo = newLo;
                hi = newHi;
            }

            void takeLoop()
            {
                if (choice.loopOn == false)
                {
                    entry.loop.reset();
                    line.loop = ValueSource::none;
                    return;
                }

                if (! choice.loopStart.has_value() && ! choice.loopEnd.has_value())
                {
                    // Turned on where the mapping left it out: the file's own, as it is.
                    if (choice.loopOn == true && ! entry.loop.has_value())
                    {
                        if (file == nullptr || ! file->loop.has_value())
                            return refuse (Diagnostic::Kind::choiceWithoutLoop);

                        entry.loop = file->loop;
                        line.loop = ValueSource::choice;
                    }

                    return;
                }

                const auto given = entry.loop.has_value() ? entry.loop : file != nullptr ? file->loop : std::nullopt;

                if (! given.has_value() && ! (choice.loopStart.has_value() && choice.loopEnd.has_value()))
                    return refuse (Diagnostic::Kind::choiceWithoutLoop);

                const SampleLoop loop { choice.loopStart.value_or (given ? given->start : 0),
                                        choice.loopEnd.value_or (given ? given->end : 0) };

                if (loop.start < 0 || loop.start >= loop.end || loop.end >= getNumFrames())
                    return refuse ("loop", loop.start, loop.end);

                entry.loop = loop;
                entry.loopOff = false;
                line.loop = ValueSource::choice;
            }

            void refuse (const char* what, juce::int64 number, juce::int64 otherNumber = 0)
            {
                auto problem = aboutFile (Diagnostic::Kind::choiceOutOfRange, entry.fileName);
                problem.token = what;
                problem.number = number;
                problem.otherNumber = otherNumber;
                problems.push_back (std::move (problem));
            }

            void refuse (Diagnostic::Kind kind) { problems.push_back (aboutFile (kind, entry.fileName)); }

            MapLine& line;
            SampleEntry& entry;
            const SampleChoice& choice;
            const FileNote* file;
            std::vector<Diagnostic>& problems;
        };

        // The problems among the diagnostics in file name order, the new ones with them.
        void insertProblems (std::vector<Diagnostic>& diagnostics, std::vector<Diagnostic> added)
        {
            const auto firstProblem =
                std::find_if (diagnostics.begin(),
                              diagnostics.end(),
                              [] (const Diagnostic& d) { return d.severity == Diagnostic::Severity::problem; });
            const auto afterProblems =
                std::find_if (firstProblem,
                              diagnostics.end(),
                              [] (const Diagnostic& d)
                              { return d.severity != Diagnostic::Severity::problem || d.fileName.isEmpty(); });

            std::vector<Diagnostic> problems (firstProblem, afterProblems);
            problems.insert (problems.end(), added.begin(), added.end());
            sortByFileName (problems);

            const auto at = diagnostics.erase (firstProblem, afterProblems);
            diagnostics.insert (at, problems.begin(), problems.end());
        }
    } // namespace

    void applyLineChoices (SampleMap& map, const std::vector<SampleReading>& readings, const MapOptions& options)
    {
        if (options.sampleChoices.empty())
            return;

        // The lines' files by name, hashed: there may be a thousand.
        struct Hash
        {
            size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
        };

        const ChoiceLookup lookup (readings, options);
        std::unordered_map<juce::String, const SampleReading*, Hash> byName (readings.size() * 2);

        for (auto& reading : readings)
            if (lookup.find (reading) != nullptr)
                byName.emplace (reading.fileName, &reading);

        std::vector<Diagnostic> problems;

        for (auto& line : map.lines)
        {
            const auto found = byName.find (line.entry.fileName);

            if (found != byName.end())
                LineChoices (line, *lookup.find (*found->second), &found->second->file, problems).apply();
        }

        if (! problems.empty())
            insertProblems (map.diagnostics, std::move (problems));
    }
} // namespace sorvane
