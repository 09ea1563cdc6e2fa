// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleMap.h"

#include "ChoiceApplication.h"
#include "DrumMap.h"
#include "LeadingSilence.h"
#include "LoopTaking.h"
#include "LoudnessLayers.h"
#include "Placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

namespace sorvane
{
    bool hasProblems (const std::vector<Diagnostic>& diagnostics)
    {
        return std::any_of (diagnostics.begin(),
                            diagnostics.end(),
                            [] (const Diagnostic& d) { return d.severity == Diagnostic::Severity::problem; });
    }

    namespace
    {
        /** A root that the audio refutes: how far off it is, and whether the name gave it. */
        struct Refuted
        {
            int semitones = 0; ///< the note it sounds less the root it was given
            bool fromName = false;
        };

        // A folder whose refuted roots are all off by the same whole octaves, with the middle-C
        // setting that fits the names where one does; nothing otherwise.
        std::optional<Diagnostic> findOctaveShift (const std::vector<Refuted>& refuted, MiddleC middleC)
        {
            if (refuted.size() < 2)
                return {};

            const auto semitones = refuted.front().semitones;

            if (semitones % 12 != 0
                || std::any_of (refuted.begin(),
                                refuted.end(),
                                [semitones] (const Refuted& r) { return r.semitones != semitones; }))
                return {};

            Diagnostic shift;
            shift.kind = Diagnostic::Kind::octaveShift;
            shift.number = (juce::int64) refuted.size();
            shift.otherNumber = semitones;

            // A name read with middle C as C(4 - k) numbers its octaves k more than scientific pitch.
            const auto fits = getOctaveOffset (middleC) + semitones / 12;
            const bool allFromNames =
                std::all_of (refuted.begin(), refuted.end(), [] (const Refuted& r) { return r.fromName; });

            if (allFromNames && fits >= 0 && fits <= 2)
                shift.fittingMiddleC = fits == 2 ? MiddleC::c3 : fits == 1 ? MiddleC::c4 : MiddleC::c5;

            return shift;
        }

        constexpr double refutingSemitones = 0.7;

        // Half a cent away from zero.
        int roundCents (double cents)
        {
            return (int) (cents < 0 ? -std::floor (-cents + 0.5) : std::floor (cents + 0.5));
        }
    } // namespace

    namespace
    {
        bool soundsLikeAKit (const std::vector<SampleReading>& readings, const MapOptions& options)
        {
            if (! options.checkPitch || options.mode == MapMode::pitch)
                return false;

            int numHeard = 0;
            const ChoiceLookup choices (readings, options);

            for (auto& reading : readings)
            {
                const auto* choice = choices.find (reading);

                if (isMacCompanionFile (reading.fileName) || ! reading.file.opened
                    || (choice != nullptr && choice->leftOut))
                    continue;

                if (! reading.file.listened || reading.file.pitch.has_value())
                    return false;

                // Silence is no drum.
                if (! reading.file.silent)
                    ++numHeard;
            }

            return numHeard > 0;
        }

        Diagnostic kitNotice (bool mappedAsKit, bool byNames = false, const juce::String& noteNamedFile = {})
        {
            Diagnostic notice;
            notice.kind = Diagnostic::Kind::soundsLikeKit;
            notice.severity = Diagnostic::Severity::notice;
            notice.number = mappedAsKit ? 1 : 0;
            notice.otherNumber = byNames ? 1 : 0;
            notice.token = noteNamedFile;
            return notice;
        }

        // The pitch a stereo pair's two halves are heard at as one: between them where both are
        // heard within half a semitone of each other, the one heard where the other has no clear
        // pitch; nothing where they are too far apart or neither is heard clearly.
        std::optional<SamplePitch> hearPairAsOne (const std::optional<SamplePitch>& left,
                                                  const std::optional<SamplePitch>& right)
        {
            if (! left.has_value() || ! right.has_value())
                return left.has_value() ? left : right;

            const auto at = [] (const SamplePitch& p) { return p.note + p.cents / 100.0; };

            if (std::abs (at (*left) - at (*right)) > 0.5)
                return {};

            const auto between = (at (*left) + at (*right)) / 2.0;
            SamplePitch both;
            both.note = (int) std::floor (between + 0.5);
            both.cents = (between - both.note) * 100.0;
            both.mayBeOctaveLower = left->mayBeOctaveLower || right->mayBeOctaveLower;
            both.mayBeOctaveHigher = left->mayBeOctaveHigher || right->mayBeOctaveHigher;
            return both;
        }

        // The two halves of a stereo pair sound as one note, so that they are given one root and
        // one tuning and never beat against each other. By file name.
        std::map<juce::String, SamplePitch> hearPairsAsOne (const std::vector<SampleReading>& readings, MiddleC middleC)
        {
            struct Half
            {
                const SampleReading* reading = nullptr;
                int count = 0;
            };

            std::map<juce::String, std::array<Half, 2>> pairs;

            for (auto& reading : readings)
            {
                if (isMacCompanionFile (reading.fileName) || ! reading.file.opened || ! reading.file.listened)
                    continue;

                const auto name = readSampleName (reading.fileName, middleC);

                if (name.side == StereoSide::none)
                    continue;

                auto& half = pairs[name.pairName][name.side == StereoSide::left ? 0 : 1];
                half.reading = &reading;
                ++half.count;
            }

            std::map<juce::String, SamplePitch> heard;

            for (auto& [pairName, halves] : pairs)
                if (halves[0].count == 1 && halves[1].count == 1)
                    if (const auto both = hearPairAsOne (halves[0].reading->file.pitch, halves[1].reading->file.pitch))
                        for (auto& half : halves)
                            heard[half.reading->fileName] = *both;

            return heard;
        }

        /** A sample's root as its mode finds it, and where it came from. */
        struct Root
        {
            std::optional<int> note;
            std::optional<SamplePitch> pitch; ///< where the audio gave the note
            bool fromName = false;
            bool chosen = false; ///< the musician's, over what the mode finds

            ValueSource getSource() const
            {
                return chosen              ? ValueSource::choice
                       : pitch.has_value() ? ValueSource::audio
                       : fromName          ? ValueSource::name
                                           : ValueSource::file;
            }
        };

        /** A sample's tuning, and where it came from. */
        struct Tuning
        {
            int cents = 0;
            ValueSource source = ValueSource::none;
        };

        // A pitch's tuning belongs to the pitch; a chunk's to the pitch the chunk says the sample
        // sounds, measured from the root wherever it lies within half a semitone.
        Tuning findTuning (const FileNote& file, const Root& root)
        {
            if (root.pitch.has_value())
                return { -roundCents (root.pitch->cents), ValueSource::audio };

            if (! file.note.has_value())
                return {};

            const auto offBy = *root.note * 100 - (*file.note * 100 - file.tuningCents);
            return std::abs (offBy) <= 50 ? Tuning { offBy, ValueSource::file } : Tuning {};
        }

        /** Where the audio hears a sample, measured against the pitch its root and tuning claim. */
        struct Hearing
        {
            double at = 0; ///< in semitones, an octave moved where that bears the root out
            bool bearsOut = false;
            bool bearsOutAsHeard = false; ///< without moving it an octave
            bool octaveAbove = false; ///< the root stands an octave above what is heard
            int octavesFromHeard = 0; ///< the whole octaves a file's root stands from what is heard, borne out
        };

        // A sample may be recorded up to half a semitone off its note, and the detection can err by
        // a few cents more: only a pitch clearly away from where the root and its tuning say the
        // sample sounds refutes the root. A chunk's fraction only counts up from its note, so a
        // sample a few cents flat of A is written as G# and 95 cents.
        //
        // A low string or reed may sound its second partial louder than its first; an organ's
        // 16-foot stop, whose key its chunk gives, sounds an octave under it. A name an octave off
        // is a slip of convention, and is not let stand.
        Hearing hearAgainstRoot (const SamplePitch& sounded, const Root& root, const Tuning& tuning)
        {
            const auto claimed = *root.note - tuning.cents / 100.0;
            const auto bearsOut = [claimed] (double sounding)
            { return std::abs (sounding - claimed) <= refutingSemitones; };
            const auto heard = sounded.note + sounded.cents / 100.0;

            Hearing hearing;
            hearing.bearsOutAsHeard = bearsOut (heard);
            hearing.octaveAbove = ! hearing.bearsOutAsHeard && sounded.mayBeOctaveHigher
                                  && root.getSource() == ValueSource::file && bearsOut (heard + 12);
            hearing.at = hearing.bearsOutAsHeard                             ? heard
                         : sounded.mayBeOctaveLower && bearsOut (heard - 12) ? heard - 12
                         : hearing.octaveAbove                               ? heard + 12
                                                                             : heard;
            hearing.bearsOut = bearsOut (hearing.at);

            // A file's own root may lie any whole number of octaves from the pitch heard, where the
            // audio bears that octave out; a name's is a slip of convention, told by the octave hint.
            if (! hearing.bearsOut && root.getSource() == ValueSource::file)
            {
                const auto octaves = (int) std::lround ((claimed - heard) / 12.0);
                const auto mask = octaves > 0 ? sounded.octavesAboveBorneOut : sounded.octavesBelowBorneOut;
                const auto k = std::abs (octaves);

                if (k >= 1 && k <= 8 && (mask & (1u << (k - 1))) != 0 && bearsOut (heard + 12.0 * octaves))
                {
                    hearing.at = heard + 12.0 * octaves;
                    hearing.bearsOut = true;
                    hearing.octavesFromHeard = octaves;
                }
            }

            return hearing;
        }

        /** Maps the samples of a folder by their notes, one reading at a time. */
        class NoteMap
        {
        public:
            NoteMap (const std::vector<SampleReading>& readings, const MapOptions& mapOptions)
                : options (mapOptions)
                , pairsHeard (hearPairsAsOne (readings, mapOptions.middleC))
                , choices (readings, mapOptions)
                , pairLoops (findPairLoops (readings, mapOptions.middleC))
            {
            }

            void place (const SampleReading& reading);
            SampleMap makeMap();

            int numBorneOut = 0; ///< roots that names give and the audio bears out

        private:
            /** A sample as its reading starts it off: its name, the mode its root is found in, whether
                the audio checks it, and how many problems the map had before it.
            */
            struct Sample
            {
                const SampleReading& reading;
                NameReading name;
                MapMode mode;
                bool checked; ///< the audio is the arbiter of its root
                size_t numProblemsBefore;
                const SampleChoice* choice; ///< what the musician chose for it, or nullptr
                bool loops; ///< its file's loop is taken

                SamplePlace getPlace (int note) const { return { note, name.layer, name.take, name.side }; }
            };

            Sample startSample (const SampleReading& reading) const;
            std::optional<Root> findRoot (const Sample& sample);
            void takeNameNote (const Sample& sample, Root& root);
            std::optional<SamplePitch> listen (const Sample& sample) const;
            bool checkAgainstAudio (const Sample& sample, const Root& root, Tuning& tuning);
            void tuneByAudio (const Sample& sample, const Root& root, double heardAt, Tuning& tuning);
            void tuneChosenRoot (const Sample& sample, const Root& root, Tuning& tuning);
            void addSample (const Sample& sample, const Root& root, const Tuning& tuning);
            void refuseHalf (const Sample& sample, std::optional<int> note);
            void tellRefusedHalves (std::vector<Diagnostic>& layoutProblems) const;
            void layerTheNumbered();

            void addProblem (Diagnostic problem, const Sample& sample)
            {
                placement.addProblem (std::move (problem), sample.reading.fileName);
            }

            bool raisedProblems (const Sample& sample) const
            {
                return placement.problems.size() != sample.numProblemsBefore;
            }

            // Halves of stereo pairs refused, with where they would have been and why not.
            struct RefusedHalf
            {
                juce::String fileName;
                SamplePlace place;
                Diagnostic why;
            };

            const MapOptions& options;
            const std::map<juce::String, SamplePitch> pairsHeard;
            const ChoiceLookup choices;
            const std::map<juce::String, LoopSpan> pairLoops;
            Placement placement;
            std::vector<Refuted> refuted;
            std::vector<RefusedHalf> refusedHalves;
            std::map<juce::String, std::optional<RoundRobinTake>>
                nameNumbers; ///< each placed sample's number beside its note
        };

        void NoteMap::place (const SampleReading& reading)
        {
            if (placement.skipsCompanionFile (reading.fileName)
                || leavesOutByChoice (choices.find (reading), reading.fileName, placement))
                return;

            const auto sample = startSample (reading);
            placement.addNameProblems (sample.name, reading.fileName);

            if (auto problem = checkPlaceChoice (sample.choice, reading.fileName))
                return addProblem (std::move (*problem), sample);
            const auto root = findRoot (sample);

            if (! root.has_value())
                return;

            placement.addLoopProblem (reading.file, reading.fileName, sample.loops);

            if (! root->note.has_value() || raisedProblems (sample))
            {
                refuseHalf (sample, root->note.has_value() ? root->note : sample.name.note);
                return;
            }

            auto tuning = findTuning (reading.file, *root);

            if (sample.checked && ! checkAgainstAudio (sample, *root, tuning))
                return;

            if (root->chosen)
                tuneChosenRoot (sample, *root, tuning);

            placement.addLoopNotice (reading.file, reading.fileName, sample.loops);
            placement.addBrokenChunkNotice (reading.file, reading.fileName);
            addSample (sample, *root, tuning);
        }

        NoteMap::Sample NoteMap::startSample (const SampleReading& reading) const
        {
            const auto choice = options.rootChoices.find (reading.fileName);
            const auto chosen = [&choice, this] (RootChoice c)
            { return choice != options.rootChoices.end() && choice->second == c; };
            const auto* sampleChoice = choices.find (reading);
            const auto rootChosen = sampleChoice != nullptr && sampleChoice->root.has_value();
            const auto mode = chosen (RootChoice::heard) && ! rootChosen ? MapMode::pitch : options.mode;

            // The audio is the arbiter of a root that a name or a chunk gives; a sample without a
            // clear pitch, a drum or a noise, has nothing to say; nor has it over the musician's.
            const auto checked = mode != MapMode::pitch && options.checkPitch && reading.file.listened
                                 && ! chosen (RootChoice::given) && ! rootChosen;

            auto name = readSampleName (reading.fileName, options.middleC);
            takePlaceChoice (sampleChoice, name);

            return { reading,
                     std::move (name),
                     mode,
                     checked,
                     placement.problems.size(),
                     sampleChoice,
                     takesFileLoop (sampleChoice, options.loops) };
        }

        // Every file is read for its loop and tuning. One that cannot be read as audio at all is
        // refused in every mode, as Decent Sampler could not play it either; one that can but
        // carries no note leaves the automatic mode to its name. Nothing where the file has no
        // place at all.
        std::optional<Root> NoteMap::findRoot (const Sample& sample)
        {
            const auto& file = sample.reading.file;
            Root root;
            root.fromName = sample.mode == MapMode::names;

            if (! file.opened)
            {
                addProblem (file.problem.value_or (Diagnostic {}), sample);
            }
            else if (file.audioProblem.has_value())
            {
                // Cut off, it has nothing more to say.
                addProblem (*file.audioProblem, sample);
                return {};
            }
            else if (sample.choice != nullptr && sample.choice->root.has_value())
            {
                // The musician's root answers whatever the file, the name or the audio say of it.
                root.note = sample.choice->root;
                root.chosen = true;
                return root;
            }
            else if (file.hasDisagreeingRoots())
            {
                addProblem (*file.problem, sample);
            }
            else if (options.mode == MapMode::pitch && ! file.listened)
            {
                // Not heard yet, as while a window still listens: it has no place, nor a problem.
                return {};
            }
            else if (sample.mode == MapMode::pitch)
            {
                root.pitch = listen (sample);

                if (root.pitch.has_value())
                    root.note = root.pitch->note;
                else
                    addProblem (aboutFile (Diagnostic::Kind::noClearPitch, sample.reading.fileName), sample);
            }
            else if (! root.fromName)
            {
                root.note = file.note;
                root.fromName = ! root.note.has_value() && sample.mode == MapMode::automatic;

                if (! root.note.has_value() && ! root.fromName)
                    addProblem (file.problem.value_or (Diagnostic {}), sample);
            }

            if (root.fromName && file.opened && ! file.hasDisagreeingRoots())
                takeNameNote (sample, root);

            return root;
        }

        void NoteMap::takeNameNote (const Sample& sample, Root& root)
        {
            const auto& name = sample.name;

            if (name.noteProblem.has_value())
                addProblem (*name.noteProblem, sample);
            else if (! name.note.has_value())
                addProblem (aboutFile (sample.mode == MapMode::names ? Diagnostic::Kind::noNoteInName
                                                                     : Diagnostic::Kind::noNoteInFileOrName,
                                       sample.reading.fileName),
                            sample);
            else
                root.note = name.note;
        }

        // What the sample sounds where it was heard: as one with its other half where it is one
        // of a pair.
        std::optional<SamplePitch> NoteMap::listen (const Sample& sample) const
        {
            const auto& file = sample.reading.file;

            if (! file.listened)
                return {};

            const auto pair = pairsHeard.find (sample.reading.fileName);
            return pair != pairsHeard.end() ? std::optional<SamplePitch> (pair->second) : file.pitch;
        }

        // False where the audio refutes the root, which is then a problem.
        bool NoteMap::checkAgainstAudio (const Sample& sample, const Root& root, Tuning& tuning)
        {
            const auto sounded = listen (sample);

            if (! sounded.has_value())
                return true;

            const auto& fileName = sample.reading.fileName;
            const auto hearing = hearAgainstRoot (*sounded, root, tuning);

            if (root.fromName && hearing.bearsOutAsHeard)
                ++numBorneOut;

            if (! hearing.bearsOut)
            {
                auto refutation = aboutFile (Diagnostic::Kind::refutedRoot, fileName);
                refutation.place = sample.getPlace (*root.note);
                refutation.source = root.getSource();
                refutation.otherNumber = sounded->note;
                addProblem (refutation, sample);
                refuted.push_back ({ sounded->note - *root.note, root.fromName });
                refuseHalf (sample, root.note);
                return false;
            }

            if (hearing.octaveAbove)
            {
                auto kept = aboutFile (Diagnostic::Kind::rootOctaveAboveHeard, fileName, Diagnostic::Severity::notice);
                kept.place = sample.getPlace (*root.note);
                kept.otherNumber = sounded->note;
                placement.notices.push_back (std::move (kept));
            }

            if (hearing.octavesFromHeard != 0)
            {
                auto kept = aboutFile (Diagnostic::Kind::rootOctavesFromHeard, fileName, Diagnostic::Severity::notice);
                kept.place = sample.getPlace (*root.note);
                kept.number = hearing.octavesFromHeard;
                kept.otherNumber = sounded->note;
                placement.notices.push_back (std::move (kept));
            }

            if (tuning.source != ValueSource::file && options.tuneByAudio)
                tuneByAudio (sample, root, hearing.at, tuning);

            return true;
        }

        // A chosen root is tuned as a checked one is, where the audio sounds it and the file does not
        // tune it; the audio says nothing against it.
        void NoteMap::tuneChosenRoot (const Sample& sample, const Root& root, Tuning& tuning)
        {
            if (tuning.source == ValueSource::file || ! options.tuneByAudio || ! options.checkPitch)
                return;

            if (const auto sounded = listen (sample))
                if (const auto hearing = hearAgainstRoot (*sounded, root, tuning); hearing.bearsOut)
                    tuneByAudio (sample, root, hearing.at, tuning);
        }

        // What the file does not tune, the audio does: the cents it sounds from its root.
        void NoteMap::tuneByAudio (const Sample& sample, const Root& root, double heardAt, Tuning& tuning)
        {
            tuning = { roundCents ((*root.note - heardAt) * 100.0), ValueSource::audio };

            if (tuning.cents != 0)
            {
                auto tuned =
                    aboutFile (Diagnostic::Kind::tunedByAudio, sample.reading.fileName, Diagnostic::Severity::detail);
                tuned.number = tuning.cents;
                placement.notices.push_back (std::move (tuned));
            }
        }

        void NoteMap::addSample (const Sample& sample, const Root& root, const Tuning& tuning)
        {
            const auto& file = sample.reading.file;
            const auto& name = sample.name;
            const auto pairLoop = pairLoops.find (sample.reading.fileName);
            const auto loop = takeLoop (file,
                                        sample.reading.fileName,
                                        options,
                                        sample.loops,
                                        pairLoop != pairLoops.end() ? &pairLoop->second : nullptr,
                                        placement.notices);
            PlacedSample placed {
                sample.reading.fileName, *root.note, name.layer, name.take, name.side, tuning.cents, loop.loop
            };
            placed.loopCrossfade = loop.crossfade;
            placed.loopSource = loop.source;
            // A loop the file carries but the preset leaves out is turned off outright.
            placed.loopOff = ! placed.loop.has_value()
                             && (file.loop.has_value() || file.loopLeftOut.has_value() || file.loopProblem.has_value());
            placed.rootSource = root.getSource();
            placed.tuningSource = tuning.source;
            placed.listened = file.listened;
            placed.heard = file.listened ? file.pitch : std::nullopt; // its own, not its pair's

            if (file.loudness.has_value())
                placed.loudnessDecibels = file.loudness->rmsDecibels;

            // A number that is the note itself says nothing of the sample's place on it.
            nameNumbers[placed.fileName] = root.fromName && name.noteIsNumber ? std::nullopt : name.number;
            placement.samples.push_back (std::move (placed));
        }

        // A half of a stereo pair refused, kept to tell its other half why it is alone.
        void NoteMap::refuseHalf (const Sample& sample, std::optional<int> note)
        {
            if (sample.name.side != StereoSide::none && note.has_value()
                && placement.problems.size() > sample.numProblemsBefore)
                refusedHalves.push_back (
                    { sample.reading.fileName, sample.getPlace (*note), placement.problems[sample.numProblemsBefore] });
        }

        // A half without its other half says so where the other half was there but refused.
        void NoteMap::tellRefusedHalves (std::vector<Diagnostic>& layoutProblems) const
        {
            for (auto& missing : layoutProblems)
            {
                if (missing.kind != Diagnostic::Kind::missingStereoHalf)
                    continue;

                const auto other =
                    std::find_if (refusedHalves.begin(),
                                  refusedHalves.end(),
                                  [&missing] (const RefusedHalf& half)
                                  {
                                      const auto& a = missing.place;
                                      const auto& b = half.place;
                                      return a.note == b.note && a.side != b.side && a.layer.isSameLayerAs (b.layer)
                                             && a.take.has_value() == b.take.has_value()
                                             && (! a.take.has_value() || a.take->number == b.take->number);
                                  });

                if (other != refusedHalves.end())
                {
                    missing.kind = Diagnostic::Kind::refusedStereoHalf;
                    missing.otherFile = other->fileName;
                    missing.causes = { other->why };
                }
            }
        }

        // Whether the sample's name tells it from the others on its note by no more than a number:
        // no layer nor take (a side at most), and a root that a name, a file or the musician gives; two samples
        // heard at one note may be two notes the audio took for one.
        bool isOnlyNumbered (const PlacedSample& sample)
        {
            return sample.layer.kind == VelocityLayer::Kind::none && ! sample.take.has_value()
                   && sample.rootSource != ValueSource::audio;
        }

        // Silence has no loudness to tell layers from takes by.
        bool isHeardAsSound (const PlacedSample* sample)
        {
            return sample->loudnessDecibels.has_value() && *sample->loudnessDecibels > SampleLoudness {}.rmsDecibels;
        }

        // The samples on one note that their names tell apart by numbers alone (or by nothing but
        // their order), in the order of those numbers, a sample without one before those with
        // one: velocity layers or round-robin takes, as their loudness has it, where every one was
        // measured and sounds. Two with the same number stay where they clash.
        void NoteMap::layerTheNumbered()
        {
            std::map<int, std::vector<PlacedSample*>> byNote;

            for (auto& sample : placement.samples)
                byNote[sample.rootNote].push_back (&sample);

            for (auto& [note, onNote] : byNote)
            {
                if (onNote.size() < 2
                    || ! std::all_of (
                        onNote.begin(), onNote.end(), [] (const PlacedSample* s) { return isOnlyNumbered (*s); }))
                    continue;

                if (! std::all_of (onNote.begin(), onNote.end(), isHeardAsSound))
                {
                    for (auto* s : onNote)
                        if (! s->loudnessDecibels.has_value())
                            placement.loudnessWanted.push_back (s->fileName);

                    continue;
                }

                const auto numberOf = [this] (const PlacedSample* s) { return nameNumbers[s->fileName]; };
                std::stable_sort (onNote.begin(),
                                  onNote.end(),
                                  [&numberOf] (const PlacedSample* a, const PlacedSample* b)
                                  {
                                      const auto x = numberOf (a), y = numberOf (b);
                                      return y.has_value() && (! x.has_value() || x->number < y->number);
                                  });

                // Stereo halves are told apart by their numbers as pairs, each number one left and
                // one right half (or a half alone, which the layout refuses), and only where every
                // one is numbered, as nothing else says which halves belong together.
                const auto paired = onNote.front()->side != StereoSide::none;

                if (! std::all_of (onNote.begin(),
                                   onNote.end(),
                                   [paired, &numberOf] (const PlacedSample* s) {
                                       return (s->side != StereoSide::none) == paired
                                              && (! paired || numberOf (s).has_value());
                                   }))
                    continue;

                bool numbered = false, sameNumber = false;
                std::vector<std::vector<PlacedSample*>> numbers;

                for (size_t i = 0; i < onNote.size(); ++i)
                {
                    const auto number = numberOf (onNote[i]);
                    numbered = numbered || number.has_value();
                    const auto previous = i > 0 ? numberOf (onNote[i - 1]) : std::nullopt;
                    const auto asBefore =
                        number.has_value() && previous.has_value() && previous->number == number->number;

                    if (asBefore && paired && numbers.back().size() == 1
                        && numbers.back().front()->side != onNote[i]->side)
                        numbers.back().push_back (onNote[i]);
                    else if (asBefore)
                        sameNumber = true;
                    else
                        numbers.push_back ({ onNote[i] });
                }

                if (sameNumber || numbers.size() < 2)
                    continue;

                for (size_t i = 0; i < numbers.size(); ++i)
                    for (auto* sample : numbers[i])
                    {
                        const auto number = numberOf (sample);
                        sample->take =
                            RoundRobinTake { (int) i + 1, number.has_value() ? number->token : juce::String() };
                    }

                layerPairsByLoudness (numbers, placement.notices, ! numbered, options.layersByLoudness);
            }
        }

        SampleMap NoteMap::makeMap()
        {
            layerTheNumbered();
            auto layout = placement.layOut (options.spread, options.layersByLoudness);
            tellRefusedHalves (layout.problems);
            std::vector<Diagnostic> aboutFolder;

            if (auto shift = findOctaveShift (refuted, options.middleC))
                aboutFolder.push_back (std::move (*shift));

            // A folder refused by the pitch check is told how to keep its notes all the same.
            if (! refuted.empty())
            {
                Diagnostic refusals;
                refusals.kind = Diagnostic::Kind::pitchCheckRefusals;
                refusals.number = (juce::int64) refuted.size();
                aboutFolder.push_back (std::move (refusals));
            }

            return placement.makeMap (std::move (layout), aboutFolder, options.middleC);
        }

        SampleMap mapWith (const std::vector<SampleReading>& readings, const MapOptions& options, int& numBorneOut)
        {
            NoteMap map (readings, options);

            for (auto& reading : readings)
                map.place (reading);

            numBorneOut = map.numBorneOut;
            return map.makeMap();
        }
    } // namespace

    namespace
    {
        bool refutesAnyRoot (const SampleMap& map)
        {
            return std::any_of (map.diagnostics.begin(),
                                map.diagnostics.end(),
                                [] (const Diagnostic& d) { return d.kind == Diagnostic::Kind::refutedRoot; });
        }

        void tellMiddleCFound (SampleMap& map, MiddleC middleC, int numBorneOut)
        {
            Diagnostic found;
            found.kind = Diagnostic::Kind::middleCFound;
            found.severity = Diagnostic::Severity::notice;
            found.fittingMiddleC = middleC;
            found.number = numBorneOut;
            map.diagnostics.insert (map.diagnostics.begin(), std::move (found));
        }

        SampleMap findMiddleCAndMap (const std::vector<SampleReading>& readings, const MapOptions& options)
        {
            int numBorneOut = 0;
            const auto listens = options.checkPitch && options.mode != MapMode::pitch;

            if (! options.findMiddleC || ! listens)
                return mapWith (readings, options, numBorneOut);

            // The convention whose names the audio bears out, C4 first as scientific pitch has it.
            std::optional<SampleMap> first;

            for (auto middleC : { MiddleC::c4, MiddleC::c3, MiddleC::c5 })
            {
                auto tried = options;
                tried.middleC = middleC;
                auto map = mapWith (readings, tried, numBorneOut);

                if (! refutesAnyRoot (map) && numBorneOut > 0)
                {
                    tellMiddleCFound (map, middleC, numBorneOut);
                    return map;
                }

                if (! first.has_value())
                    first = std::move (map);
            }

            // Nothing heard says otherwise: C4, with its problems where the audio refutes it. A
            // folder without samples has no names to read.
            if (! refutesAnyRoot (*first) && ! first->lines.empty())
                tellMiddleCFound (*first, MiddleC::c4, 0);

            return std::move (*first);
        }
    } // namespace

    namespace
    {
        SampleMap mapByMode (const std::vector<SampleReading>& readings, const MapOptions& options)
        {
            if (options.mode == MapMode::drums)
                return mapDrumKit (readings, options);

            // A folder where nothing heard has a clear pitch is a kit: the automatic mode maps it as
            // one, the others say so.
            // So is one whose names name drums and no notes.
            const auto kit = soundsLikeAKit (readings, options);
            juce::String noteNamedFile;
            const auto namedAsKit =
                ! kit && options.mode == MapMode::automatic && namesReadAsKit (readings, options, &noteNamedFile);

            if ((kit || namedAsKit) && options.mode == MapMode::automatic)
            {
                auto map = mapDrumKit (readings, options);
                map.diagnostics.insert (map.diagnostics.begin(), kitNotice (true, namedAsKit, noteNamedFile));
                return map;
            }

            auto map = findMiddleCAndMap (readings, options);

            if (kit)
                map.diagnostics.insert (map.diagnostics.begin(), kitNotice (false));

            return map;
        }
    } // namespace

    namespace
    {
        // Each sample with a problem left out, and the rest mapped again, until none is left with
        // one (leaving one out may leave another alone, as a stereo half); each said why. The
        // problems of the folder itself stay.
        SampleMap leaveOutProblems (const std::vector<SampleReading>& readings, const MapOptions& options)
        {
            auto tried = options;
            auto map = mapByMode (readings, tried);
            std::vector<Diagnostic> leftOut;

            for (size_t round = 0; round <= readings.size() && hasProblems (map.diagnostics); ++round)
            {
                bool more = false;

                for (auto& d : map.diagnostics)
                {
                    if (d.severity != Diagnostic::Severity::problem || d.fileName.isEmpty())
                        continue;

                    auto& choice = tried.sampleChoices[d.fileName];
                    auto said = std::find_if (leftOut.begin(),
                                              leftOut.end(),
                                              [&d] (const Diagnostic& l) { return l.fileName == d.fileName; });

                    if (said == leftOut.end())
                    {
                        leftOut.push_back (
                            aboutFile (Diagnostic::Kind::leftOutForProblem, d.fileName, Diagnostic::Severity::notice));
                        said = leftOut.end() - 1;
                    }

                    if (! choice.leftOut)
                    {
                        choice.leftOut = true;
                        more = true;
                    }

                    said->causes.push_back (d);
                }

                if (! more)
                    break;

                map = mapByMode (readings, tried);
            }

            // They are left out for their problems, not as chosen.
            map.diagnostics.erase (std::remove_if (map.diagnostics.begin(),
                                                   map.diagnostics.end(),
                                                   [&leftOut] (const Diagnostic& d)
                                                   {
                                                       return d.kind == Diagnostic::Kind::leftOutByChoice
                                                              && std::any_of (leftOut.begin(),
                                                                              leftOut.end(),
                                                                              [&d] (const Diagnostic& l)
                                                                              { return l.fileName == d.fileName; });
                                                   }),
                                   map.diagnostics.end());
            sortByFileName (leftOut);
            map.diagnostics.insert (map.diagnostics.end(), leftOut.begin(), leftOut.end());
            return map;
        }
    } // namespace

    SampleMap mapSamples (const std::vector<SampleReading>& readings, const MapOptions& options)
    {
        auto map = options.leaveOutProblems ? leaveOutProblems (readings, options) : mapByMode (readings, options);
        trimLeadingSilence (map, readings, options);
        applyLineChoices (map, readings, options);

        // Each line's frames a second, for a front end that shows its loop in seconds.
        std::map<juce::String, int> sampleRates;

        for (auto& reading : readings)
            sampleRates.emplace (reading.fileName, reading.file.sampleRate);

        for (auto& line : map.lines)
            if (const auto found = sampleRates.find (line.entry.fileName); found != sampleRates.end())
                line.sampleRate = found->second;

        return map;
    }
} // namespace sorvane
