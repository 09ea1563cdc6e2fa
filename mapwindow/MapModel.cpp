// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapModel.h"

#include "MapWords.h"

#include "mapping/SampleName.h"
#include "mapping/Settling.h"

#include <algorithm>
#include <set>

namespace sorvane
{
    juce::String describeSource (ValueSource source)
    {
        switch (source)
        {
            case ValueSource::none:
                return {};
            case ValueSource::order:
                return "order";
            case ValueSource::name:
                return "name";
            case ValueSource::file:
                return "file";
            case ValueSource::audio:
                return "audio";
            case ValueSource::choice:
                return "chosen";
        }

        return {};
    }

    juce::String getMiddleCName (MiddleC middleC)
    {
        switch (middleC)
        {
            case MiddleC::c3:
                return "C3";
            case MiddleC::c4:
                return "C4";
            case MiddleC::c5:
                return "C5";
        }

        return {};
    }

    static juce::String describeNote (int note, MiddleC middleC)
    {
        return getNoteName (note, middleC) + " (" + juce::String (note) + ")";
    }

    static juce::String describeHeard (const MapLine& line, MiddleC middleC)
    {
        if (! line.heard.has_value())
            return line.listened ? "no clear pitch" : juce::String();

        const auto cents = juce::roundToInt (line.heard->cents);
        return getNoteName (line.heard->note, middleC) + " " + (cents >= 0 ? "+" : "") + juce::String (cents)
               + " cents";
    }

    static juce::String describeLoop (const MapLine& line)
    {
        return line.entry.loop.has_value() ? describeLoopTimes (*line.entry.loop, line.sampleRate) : juce::String();
    }

    static juce::String describeSide (StereoSide side)
    {
        return side == StereoSide::left ? "L" : side == StereoSide::right ? "R" : "";
    }

    juce::String describeLine (const MapLine& line, MiddleC middleC)
    {
        const auto& entry = line.entry;
        juce::StringArray parts { entry.fileName,
                                  "root " + describeNote (entry.rootNote, middleC) + ", from the "
                                      + describeSource (line.root) };

        parts.add ("keys " + getNoteName (entry.loNote, middleC) + " to " + getNoteName (entry.hiNote, middleC)
                   + ", velocities " + juce::String (entry.loVel) + "-" + juce::String (entry.hiVel));

        if (entry.tuningCents != 0)
            parts.add ("tuning " + describeCents (entry.tuningCents) + ", from the " + describeSource (line.tuning));

        if (entry.loop.has_value())
            parts.add ("loop " + describeLoop (line) + ", from the " + describeSource (line.loop));

        // A start past the silence before the sound, or as the musician chose it.
        if (entry.start.has_value())
            parts.add ("plays from "
                       + (line.sampleRate > 0 ? describeSeconds (*entry.start, line.sampleRate) + " s"
                                              : "frame " + juce::String (*entry.start))
                       + (line.start == ValueSource::audio ? ", past the silence before its sound"
                                                           : ", from the " + describeSource (line.start)));

        if (const auto heard = describeHeard (line, middleC); heard.isNotEmpty())
            parts.add ("heard: " + heard);
        else
            parts.add ("not heard yet");

        return parts.joinIntoString ("\n");
    }

    /** The note a problem is shown at: the place it names, or else the note its file's name gives. */
    static std::optional<int> findProblemNote (const Diagnostic& d, MiddleC middleC)
    {
        using Kind = Diagnostic::Kind;

        switch (d.kind)
        {
            case Kind::refutedRoot:
            case Kind::tooManyLayers:
            case Kind::layerNamingClash:
            case Kind::takeNamingClash:
            case Kind::sideNamingClash:
            case Kind::samePlace:
            case Kind::missingStereoHalf:
            case Kind::refusedStereoHalf:
            case Kind::hatChoked:
                return d.place.note;
            default:
                break;
        }

        if (d.severity != Diagnostic::Severity::problem || d.fileName.isEmpty())
            return std::nullopt;

        return readSampleName (d.fileName, middleC).note;
    }

    // A settling in a musician's words.
    static juce::String describeSettling (const Settling& settling, const Diagnostic& d, MiddleC middleC)
    {
        switch (settling.kind)
        {
            case Settling::Kind::stereoPair:
                return "Make a stereo pair";
            case Settling::Kind::velocityLayers:
                return settling.byLoudness ? "Velocity layers by loudness" : "Velocity layers in name order";
            case Settling::Kind::roundRobin:
                return "Round-robin takes";
            case Settling::Kind::rootHeard:
                return "Take the note the audio sounds (" + getNoteName (settling.note, middleC) + ")";
            case Settling::Kind::leaveOut:
                return "Leave " + settling.files[0] + " out";
            case Settling::Kind::leaveOutAll:
                return "Leave out all " + juce::String (settling.files.size())
                       + (d.kind == Diagnostic::Kind::noClearPitch ? " without a clear pitch"
                          : d.kind == Diagnostic::Kind::cannotOpen || d.kind == Diagnostic::Kind::notAudio
                                  || d.kind == Diagnostic::Kind::audioCutOff
                              ? " that cannot be played"
                              : " without a note");
            case Settling::Kind::drumKit:
                return "Map as a drum kit";
        }

        return {};
    }

    static std::vector<ProblemAction>
        findActions (const Diagnostic& d, MiddleC middleC, const SettlingFinder& settlings)
    {
        std::vector<ProblemAction> actions;

        if (d.kind == Diagnostic::Kind::refutedRoot)
        {
            actions.push_back ({ "Take the note the audio sounds (" + getNoteName ((int) d.otherNumber, middleC) + ")",
                                 d.fileName,
                                 RootChoice::heard,
                                 std::nullopt,
                                 std::nullopt });
            actions.push_back (
                { juce::String (d.source == ValueSource::name ? "Keep the name's note (" : "Keep the file's note (")
                      + getNoteName (d.place.note, middleC) + ")",
                  d.fileName,
                  RootChoice::given,
                  std::nullopt,
                  std::nullopt });
        }
        else if (d.kind == Diagnostic::Kind::octaveShift && d.fittingMiddleC.has_value())
        {
            actions.push_back ({ "Count middle C as " + getMiddleCName (*d.fittingMiddleC),
                                 {},
                                 std::nullopt,
                                 d.fittingMiddleC,
                                 std::nullopt });
        }
        else if (d.kind == Diagnostic::Kind::pitchCheckRefusals)
        {
            actions.push_back (
                { "Keep every note the names and files give (no pitch check)", {}, std::nullopt, std::nullopt, false });
        }

        for (auto& settling : settlings.find (d))
        {
            ProblemAction action;
            action.label = describeSettling (settling, d, middleC);
            action.fileName = settling.files.isEmpty() ? juce::String() : settling.files[0];
            action.sampleChoices = settling.sampleChoices;
            action.mode = settling.mode;
            actions.push_back (std::move (action));
        }

        return actions;
    }

    const OptionWords& getControlWords()
    {
        static const OptionWords words { "choose ",
                                         " under Middle C",
                                         "Map by drums",
                                         "turning Pitch check off",
                                         "",
                                         "",
                                         "",
                                         "turning Trim silence off",
                                         "choosing loudness under Layers",
                                         "turning Choke hats off" };
        return words;
    }

    MapModel
        makeMapModel (const FolderOutcome& plan, const MapOptions& options, const std::vector<SampleReading>& readings)
    {
        if (plan.kind != FolderOutcome::Kind::readFailed && plan.kind != FolderOutcome::Kind::noFolderName)
            return makeMapModel (plan.lines, plan.diagnostics, options, readings);

        auto diagnostics = plan.diagnostics;
        Diagnostic refusal;
        refusal.kind = plan.kind == FolderOutcome::Kind::readFailed ? Diagnostic::Kind::folderCutShort
                                                                    : Diagnostic::Kind::volumeTop;
        refusal.reason = plan.failureReason;
        diagnostics.insert (diagnostics.begin(), refusal);
        return makeMapModel (plan.lines, diagnostics, options, readings);
    }

    namespace
    {
        // The problems and notices as the list shows them; the files with notices, for their rectangles.
        void addProblems (MapModel& model,
                          std::set<juce::String>& filesWithNotices,
                          const std::vector<Diagnostic>& diagnostics,
                          const MapOptions& options,
                          const SettlingFinder& settlings)
        {
            for (auto& d : diagnostics)
            {
                // How a line was tuned shows in its row and where it is pointed at, not in the list;
                // how a note's samples were told apart by their loudness concerns them all.
                if (d.severity == Diagnostic::Severity::detail && d.kind != Diagnostic::Kind::loudnessDecides
                    && d.kind != Diagnostic::Kind::hatChoked)
                    continue;

                if (d.severity == Diagnostic::Severity::notice && d.fileName.isNotEmpty())
                    filesWithNotices.insert (d.fileName);

                MapProblem problem;
                problem.diagnostic = d;
                const auto words = describeDiagnostic (d, options.middleC, getControlWords());
                problem.words = d.fileName.isEmpty() ? words : d.fileName + ": " + words;
                problem.note = findProblemNote (d, options.middleC);

                if (problem.note.has_value() && (*problem.note < 0 || *problem.note > 127))
                    problem.note.reset();

                problem.actions = findActions (d, options.middleC, settlings);
                model.problems.push_back (std::move (problem));
            }
        }

        MapRectangle makeRectangle (const std::vector<MapLine>& lines,
                                    int i,
                                    const std::set<juce::String>& filesWithNotices,
                                    const MapOptions& options)
        {
            const auto& line = lines[(size_t) i];
            const auto& entry = line.entry;
            MapRectangle rectangle;
            rectangle.line = i;
            rectangle.loKey = entry.loNote;
            rectangle.hiKey = entry.hiNote;
            rectangle.loVel = entry.loVel;
            rectangle.hiVel = entry.hiVel;
            rectangle.root = entry.rootNote;
            rectangle.take = entry.seqPosition;
            rectangle.side = line.place.side;
            rectangle.state = filesWithNotices.count (entry.fileName) > 0 ? MapState::notice : MapState::fine;
            rectangle.chosen = options.rootChoices.count (entry.fileName) > 0 || line.root == ValueSource::choice;

            // The layers on the same keys, counted from the softest.
            std::set<int> softerLayers;

            for (auto& other : lines)
                if (other.entry.loNote == entry.loNote && other.entry.hiNote == entry.hiNote
                    && other.entry.loVel < entry.loVel)
                    softerLayers.insert (other.entry.loVel);

            rectangle.layer = (int) softerLayers.size();
            return rectangle;
        }

        MapRow makeRow (const MapLine& line, int i, bool chosen, const MapOptions& options)
        {
            const auto& entry = line.entry;
            MapRow row;
            row.line = i;
            row.file = entry.fileName;
            row.root = describeNote (entry.rootNote, options.middleC);
            row.source = describeSource (line.root) + (chosen ? ", chosen" : "");
            row.keys = juce::String (entry.loNote) + "-" + juce::String (entry.hiNote) + " ("
                       + getNoteName (entry.loNote, options.middleC) + " to "
                       + getNoteName (entry.hiNote, options.middleC) + ")";
            row.velocities = juce::String (entry.loVel) + "-" + juce::String (entry.hiVel);
            row.layer = line.place.layer.token;
            row.take = entry.seqPosition > 0 ? juce::String (entry.seqPosition) : juce::String();
            row.side = describeSide (line.place.side);
            row.tuning = entry.tuningCents != 0 ? describeCents (entry.tuningCents) : juce::String();
            row.loop = describeLoop (line);
            row.heard = describeHeard (line, options.middleC);
            return row;
        }

        // The view opens on the roots and the problems' notes, with an octave's room at least.
        void findKeysInUse (MapModel& model, const std::vector<MapLine>& lines)
        {
            std::vector<int> notes;

            for (auto& line : lines)
                notes.push_back (line.entry.rootNote);

            for (auto& problem : model.problems)
                if (problem.note.has_value())
                    notes.push_back (*problem.note);

            if (! notes.empty())
            {
                const auto [lowest, highest] = std::minmax_element (notes.begin(), notes.end());
                auto first = *lowest - 6, last = *highest + 6;
                const int minimumSpan = 24;

                if (last - first < minimumSpan)
                {
                    const auto centre = (first + last) / 2;
                    first = centre - minimumSpan / 2;
                    last = first + minimumSpan;
                }

                model.firstKey = juce::jlimit (0, 127, first);
                model.lastKey = juce::jlimit (model.firstKey, 127, last);
            }
        }
    } // namespace

    MapModel makeMapModel (const std::vector<MapLine>& lines,
                           const std::vector<Diagnostic>& diagnostics,
                           const MapOptions& options,
                           const std::vector<SampleReading>& readings)
    {
        MapModel model;
        model.hasProblems = hasProblems (diagnostics);
        std::set<juce::String> filesWithNotices;

        const SettlingFinder settlings (lines, diagnostics, readings, options);
        addProblems (model, filesWithNotices, diagnostics, options, settlings);

        for (int i = 0; i < (int) lines.size(); ++i)
        {
            model.rectangles.push_back (makeRectangle (lines, i, filesWithNotices, options));
            model.rows.push_back (makeRow (lines[(size_t) i], i, model.rectangles.back().chosen, options));
        }

        findKeysInUse (model, lines);
        return model;
    }

    int findProblemLine (const MapModel& model, const MapProblem& problem)
    {
        const auto& fileName = problem.diagnostic.fileName;

        if (fileName.isNotEmpty())
            for (auto& row : model.rows)
                if (row.file == fileName)
                    return row.line;

        if (! problem.note.has_value())
            return -1;

        int found = -1;

        for (auto& rectangle : model.rectangles)
            if (rectangle.loKey <= *problem.note && *problem.note <= rectangle.hiKey
                && (found < 0 || rectangle.hiVel > model.rectangles[(size_t) found].hiVel))
                found = rectangle.line;

        return found;
    }

    MapOptions applyAction (MapOptions options, const ProblemAction& action)
    {
        if (action.rootChoice.has_value())
            options.rootChoices[action.fileName] = *action.rootChoice;

        if (action.middleC.has_value())
            options.middleC = *action.middleC;

        if (action.checkPitch.has_value())
            options.checkPitch = *action.checkPitch;

        for (auto& [file, choice] : action.sampleChoices)
            mergeChoice (options.sampleChoices[file], choice);

        if (action.mode.has_value())
            options.mode = *action.mode;

        return options;
    }
} // namespace sorvane
