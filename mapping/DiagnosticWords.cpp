// SPDX-License-Identifier: GPL-3.0-or-later
#include "Diagnostic.h"

#include <cstdlib>

namespace sorvane
{
    namespace
    {
        juce::String describeNote (juce::int64 note, MiddleC middleC)
        {
            return getNoteName ((int) note, middleC) + " (" + juce::String (note) + ")";
        }

        const char* describeKind (VelocityLayer::Kind kind)
        {
            return kind == VelocityLayer::Kind::number    ? "a number"
                   : kind == VelocityLayer::Kind::marking ? "a dynamic marking"
                                                          : "a loudness word";
        }

        // "0.312 s (frame 13759)", to the millisecond; the frame alone where the rate is not known.
        juce::String describeStart (juce::int64 frame, int sampleRate)
        {
            if (sampleRate <= 0)
                return "frame " + juce::String (frame);

            const auto milliseconds = (frame * 1000 + sampleRate / 2) / sampleRate;
            return juce::String (milliseconds / 1000) + "." + juce::String (milliseconds % 1000).paddedLeft ('0', 3)
                   + " s (frame " + juce::String (frame) + ")";
        }

        // "two octaves under it", "an octave over it": where what is heard lies from the root.
        juce::String describeOctaves (juce::int64 octavesAboveHeard)
        {
            static const char* const counts[] = { "an octave",    "two octaves", "three octaves", "four octaves",
                                                  "five octaves", "six octaves", "seven octaves", "eight octaves" };
            const auto k = (int) std::abs (octavesAboveHeard);
            return juce::String (k >= 1 && k <= 8 ? counts[k - 1] : "octaves")
                   + (octavesAboveHeard > 0 ? " under it" : " over it");
        }

        const char* describeSide (StereoSide side) { return side == StereoSide::left ? "left" : "right"; }

        // Where a sample sits, in words: "note C4 (60)", then its velocity layer, its round-robin
        // take and its side where they are asked for and named.
        juce::String describePlace (const SamplePlace& place, MiddleC middleC, bool withTake, bool withSide = false)
        {
            juce::StringArray parts { "note " + describeNote (place.note, middleC) };

            if (place.layer.kind != VelocityLayer::Kind::none)
                parts.add ("velocity layer " + place.layer.token);

            if (withTake && place.take.has_value())
                parts.add ("round-robin take " + juce::String (place.take->number));

            if (withSide && place.side != StereoSide::none)
                parts.add (juce::String (describeSide (place.side)) + " side");

            const auto last = parts[parts.size() - 1];
            parts.remove (parts.size() - 1);
            return parts.isEmpty() ? last : parts.joinIntoString (", ") + " and " + last;
        }

        juce::String describeLayerClash (const Diagnostic& d, MiddleC middleC)
        {
            const auto& layer = d.place.layer;
            const auto& firstLayer = d.otherPlace.layer;
            const auto onNote = " on the same note " + describeNote (d.place.note, middleC);

            if (layer.kind == VelocityLayer::Kind::none)
                return "no velocity layer in the name, but " + d.otherFile + onNote + " has one (" + firstLayer.token
                       + ")";

            if (firstLayer.kind == VelocityLayer::Kind::none)
                return "velocity layer " + layer.token + " in the name, but " + d.otherFile + onNote + " has none";

            return "velocity layer " + layer.token + " is " + describeKind (layer.kind) + ", but " + d.otherFile
                   + onNote + " names its layer with " + describeKind (firstLayer.kind) + " (" + firstLayer.token
                   + "), so the two cannot be ordered";
        }

        juce::String describeTakeClash (const Diagnostic& d, MiddleC middleC)
        {
            const auto onPlace = " on the same " + describePlace (d.otherPlace, middleC, false);

            if (! d.place.take.has_value())
                return "no round-robin take in the name, but " + d.otherFile + onPlace + " has one ("
                       + d.otherPlace.take->token + ")";

            return "round-robin take " + d.place.take->token + " in the name, but " + d.otherFile + onPlace
                   + " has none";
        }

        juce::String describeSideClash (const Diagnostic& d, MiddleC middleC)
        {
            const auto onPlace = " on the same " + describePlace (d.otherPlace, middleC, true);

            if (d.place.side == StereoSide::none)
                return "no side of a stereo pair (L or R) in the name, but " + d.otherFile + onPlace + " has one";

            return "side " + juce::String (describeSide (d.place.side)) + " of a stereo pair in the name, but "
                   + d.otherFile + onPlace + " has none";
        }

        juce::String describeSamePlace (const Diagnostic& d, MiddleC middleC)
        {
            const auto& place = d.place;
            const auto note = describeNote (place.note, middleC);

            if (! place.take.has_value() && place.side == StereoSide::none)
                return place.layer.kind == VelocityLayer::Kind::none
                           ? "same note " + note + " as " + d.otherFile + ", and neither name gives a velocity layer"
                           : "same note " + note + " and velocity layer as " + d.otherFile + " ("
                                 + d.otherPlace.layer.token + " and " + place.layer.token + ")";

            return "same " + describePlace (place, middleC, true, true) + " as " + d.otherFile;
        }

        juce::String describeOctaveShift (const Diagnostic& d, const OptionWords& options)
        {
            const auto semitones = d.otherNumber;
            const auto octaves = std::abs (semitones / 12);
            auto text = "all " + juce::String (d.number) + " samples whose roots their audio refutes sound "
                        + juce::String (octaves) + (octaves == 1 ? " octave " : " octaves ")
                        + (semitones > 0 ? "higher" : "lower") + " than their roots";

            if (d.fittingMiddleC.has_value())
            {
                const auto setting = "C" + juce::String (5 - getOctaveOffset (*d.fittingMiddleC));
                text << ": the names here count middle C as " << setting << ": " << options.middleCBefore << setting
                     << options.middleCAfter;
            }

            return text;
        }

        juce::String inOrOutOfRange (juce::int64 note, MiddleC middleC)
        {
            return note >= 0 && note <= 127 ? describeNote (note, middleC) : juce::String (note);
        }

        const char* describeLoopType (juce::int64 type)
        {
            return type == 1   ? "a forward/backward loop"
                   : type == 2 ? "a backward loop"
                               : "a loop of a kind of its own";
        }

        juce::String inName (const char* what, const Diagnostic& d)
        {
            return juce::String ("two different ") + what + " in the name (" + d.token + " and " + d.otherToken + ")";
        }
    } // namespace

    // The words of each group of kinds; describeDiagnostic below names every kind once.
    namespace
    {
        juce::String describeFileWords (const Diagnostic& d, MiddleC middleC)
        {
            using Kind = Diagnostic::Kind;

            switch (d.kind)
            {
                case Kind::cannotOpen:
                    return "cannot be read: " + d.reason;
                case Kind::chunkRunsPastEnd:
                    return "its " + d.token + " chunk runs past the end of the file"
                           + (d.severity == Diagnostic::Severity::notice
                                  ? ", after the audio, which is read all the same"
                                  : "");
                case Kind::chunkTooShort:
                    return "its " + d.token + " chunk is too short to hold a note";
                case Kind::countBeyondChunk:
                    return "its " + d.token + " chunk counts more entries than it holds";
                case Kind::tooManyChunks:
                    return "more than " + juce::String (d.number) + " chunks";
                case Kind::blockRunsPastEnd:
                    return "its " + d.token + " block runs past the end of the file";
                case Kind::blockTooShort:
                    return "its " + d.token + " block is too short for its fields";
                case Kind::notAudio:
                    return d.fileName.endsWithIgnoreCase (".flac") ? "not a FLAC file that can be read"
                                                                   : "not a WAV or AIFF file that can be read";
                case Kind::noFileNote:
                    return "no note in the file (no smpl or inst chunk)";
                case Kind::fileNoteOutOfRange:
                    return "the note in the file, " + juce::String (d.number) + ", is outside MIDI notes 0 to 127";
                case Kind::disagreeingRoots:
                    return "its smpl chunk gives the root " + inOrOutOfRange (d.number, middleC)
                           + " and its inst chunk " + inOrOutOfRange (d.otherNumber, middleC);
                case Kind::audioCutOff:
                    return "its audio runs past the end of the file: only " + juce::String (d.number) + " of its "
                           + juce::String (d.otherNumber) + " bytes are there";
                case Kind::loopNotAfterStart:
                    return "its loop starts at frame " + juce::String (d.number) + " and ends at frame "
                           + juce::String (d.otherNumber) + ", not after it";
                case Kind::loopPastAudio:
                    return "its loop ends at frame " + juce::String (d.number) + ", past the end of its audio ("
                           + juce::String (d.otherNumber) + " frames)";
                case Kind::loopMarkerMissing:
                    return "its sustain loop names marker " + juce::String (d.number) + ", which is not in the file";
                case Kind::wavLoopLeftOut:
                    return "its loop is " + juce::String (describeLoopType (d.number))
                           + ", left out: only forward loops are kept";
                case Kind::aiffLoopLeftOut:
                    return "its sustain loop is " + juce::String (describeLoopType (d.number == 2 ? 1 : 0))
                           + ", left out: only forward loops are kept";
                default:
                    break;
            }

            return {};
        }

        juce::String describeNameWords (const Diagnostic& d)
        {
            using Kind = Diagnostic::Kind;

            switch (d.kind)
            {
                case Kind::nameNoteOutOfRange:
                    return "the note " + d.token + " is outside MIDI notes 0 to 127";
                case Kind::twoNotesInName:
                    return inName ("notes", d);
                case Kind::twoLayersInName:
                    return inName ("velocity layers", d);
                case Kind::twoTakesInName:
                    return inName ("round-robin takes", d);
                case Kind::bothSidesInName:
                    return "both sides of a stereo pair in the name (" + d.token + " and " + d.otherToken + ")";
                case Kind::noNoteInName:
                    return "no note in the name";
                case Kind::noNoteInFileOrName:
                    return "no note in the file or in its name";
                default:
                    break;
            }

            return {};
        }

        juce::String describeAudioWords (const Diagnostic& d, MiddleC middleC, const OptionWords& options)
        {
            using Kind = Diagnostic::Kind;

            switch (d.kind)
            {
                case Kind::noClearPitch:
                    return "no clear pitch";
                case Kind::refutedRoot:
                    return "its root is " + describeNote (d.place.note, middleC)
                           + (d.source == ValueSource::name ? ", from its name" : ", from its chunk")
                           + ", but it sounds " + describeNote (d.otherNumber, middleC);
                case Kind::rootOctaveAboveHeard:
                    return "its root " + describeNote (d.place.note, middleC) + ", from its chunk, sounds "
                           + describeNote (d.otherNumber, middleC)
                           + ": kept, as its audio bears out the octave above too (an organ's 16-foot stop)";
                case Kind::loudnessDecides:
                {
                    juce::StringArray levels;

                    for (auto& each : d.causes)
                        levels.add (each.fileName
                                    + (each.otherFile.isNotEmpty() ? " and " + each.otherFile : juce::String()) + " "
                                    + juce::String ((double) each.number / 10.0, 1) + " dB");

                    // Samples with no numbers are told apart by their names' order.
                    const juce::String order = (d.otherNumber & 1) != 0 ? "the order of their names" : "their numbers";
                    // A drum layered by its numbers as the rest of its kit is.
                    const auto asTheKit = (d.otherNumber & 4) != 0;
                    return (asTheKit ? "velocity layers on " + describeNote (d.place.note, middleC)
                                           + " by their numbers, as the kit's other numbered drums rise with theirs, "
                                             "though their loudness does not follow them: "
                            : d.number > 0 ? "velocity layers on " + describeNote (d.place.note, middleC)
                                                 + ", softest first, as their loudness follows " + order + ": "
                                           : "round-robin takes on " + describeNote (d.place.note, middleC)
                                                 + ", as their loudness does not follow " + order + ": ")
                           + levels.joinIntoString (", ")
                           + (d.number > 0 && (d.otherNumber & 2) == 0 && options.layersByLoudness.isNotEmpty()
                                  ? " (" + options.layersByLoudness + " places their velocities by it)"
                                  : juce::String());
                }
                case Kind::rootOctavesFromHeard:
                    return "its root " + describeNote (d.place.note, middleC) + ", from its chunk, sounds "
                           + describeNote (d.otherNumber, middleC) + ", " + describeOctaves (d.number)
                           + ": kept, as its audio bears out its chunk's note";
                case Kind::tunedByAudio:
                    return "tuned " + juce::String (d.number > 0 ? "+" : "") + juce::String (d.number)
                           + " cents, as its audio sounds"
                           + (options.noPitchTuning.isEmpty() ? juce::String()
                                                              : " (" + options.noPitchTuning + " leaves it as it is)");
                case Kind::silenceTrimmed:
                    return "plays from " + describeStart (d.number, (int) d.otherNumber)
                           + ", where its sound starts after silence"
                           + (options.noTrim.isEmpty() ? juce::String()
                                                       : " (" + options.noTrim + " plays it from its first frame)");
                default:
                    break;
            }

            return {};
        }

        juce::String describeLoopWords (const Diagnostic& d, const OptionWords& options)
        {
            using Kind = Diagnostic::Kind;
            const auto frames = [] (juce::int64 a, juce::int64 b)
            { return "frames " + juce::String (a) + " to " + juce::String (b); };

            switch (d.kind)
            {
                case Kind::loopClicks:
                {
                    const auto what = d.number == 0
                                          ? "its loop clicks where it wraps: it steps as far as its sound moves in "
                                                + juce::String ((double) d.otherNumber / 100.0, 2) + " frames"
                                      : d.number == 1 ? "its loop jumps in level where it wraps, by "
                                                            + juce::String ((double) d.otherNumber / 10.0, 1) + " dB"
                                                      : juce::String ("its loop changes colour where it wraps");
                    return what
                           + (options.mendLoops.isEmpty() ? juce::String() : "; " + options.mendLoops + " mends it");
                }
                case Kind::loopMoved:
                    return "its loop, which clicked, moved to the nearest clean seam: "
                           + frames (d.number, d.otherNumber);
                case Kind::loopCrossfaded:
                    return "no seam of its loop is clean: crossfaded over " + juce::String (d.number) + " frames";
                case Kind::loopFound:
                    return "a loop found in its sustain: " + frames (d.number, d.otherNumber);
                case Kind::noLoopFound:
                    return d.number == 1   ? "no loop: it is silent"
                           : d.number == 2 ? "no loop: it is not sustained (its level falls from the attack on, as "
                                             "a pluck's or a drum's does)"
                                           : "no loop: its sustain is too short to loop";
                default:
                    break;
            }

            return {};
        }

        juce::String describePlaceWords (const Diagnostic& d, MiddleC middleC, const OptionWords& options)
        {
            using Kind = Diagnostic::Kind;

            switch (d.kind)
            {
                case Kind::tooManyLayers:
                    return juce::String (d.number) + " velocity layers on the note "
                           + describeNote (d.place.note, middleC) + ", more than the 127 velocities can share";
                case Kind::layerNamingClash:
                    return describeLayerClash (d, middleC);
                case Kind::takeNamingClash:
                    return describeTakeClash (d, middleC);
                case Kind::sideNamingClash:
                    return describeSideClash (d, middleC);
                case Kind::samePlace:
                    return describeSamePlace (d, middleC);
                case Kind::missingStereoHalf:
                    return "the " + juce::String (describeSide (d.place.side)) + " half of a stereo pair, but no "
                           + (d.place.side == StereoSide::left ? "right" : "left") + " half on the same "
                           + describePlace (d.place, middleC, true);
                case Kind::refusedStereoHalf:
                    return "the " + juce::String (describeSide (d.place.side)) + " half of a stereo pair whose "
                           + (d.place.side == StereoSide::left ? "right" : "left") + " half, " + d.otherFile
                           + ", is refused"
                           + (d.causes.empty() ? juce::String()
                                               : ": " + describeDiagnostic (d.causes.front(), middleC, options));
                case Kind::hatChoked:
                    return "the open hat on " + describeNote (d.place.note, middleC)
                           + " is silenced by the closed and pedal hats, as a hi-hat is"
                           + (options.noChoke.isEmpty() ? juce::String() : " (" + options.noChoke + " lets it ring)");
                default:
                    break;
            }

            return {};
        }

        juce::String describeFolderWords (const Diagnostic& d, MiddleC middleC, const OptionWords& options)
        {
            using Kind = Diagnostic::Kind;

            switch (d.kind)
            {
                case Kind::octaveShift:
                    return describeOctaveShift (d, options);
                case Kind::drumNotKnown:
                    return (d.number > 0 ? "another drum of its kind (" + d.token + ")"
                                         : "no drum of the General MIDI map in its name (" + d.token + ")")
                           + ": on the free key " + describeNote (d.place.note, middleC);
                case Kind::noFreeKey:
                    return "no free key left for it";
                case Kind::soundsLikeKit:
                    if (d.otherNumber > 0)
                        return "the names here name the drums of a kit, and no notes"
                               + (d.token.isEmpty() ? juce::String() : " but " + d.token + "'s")
                               + ": mapped as a drum kit, each on its General MIDI key (" + options.drumsMode + ")";

                    return d.number > 0 ? "no sample here has a clear pitch: mapped as a drum kit, each on its General "
                                          "MIDI key ("
                                              + options.drumsMode + ")"
                                        : "no sample here has a clear pitch, as in a drum kit: " + options.drumsMode
                                              + " puts each on its General MIDI key";
                case Kind::middleCFound:
                {
                    const auto setting =
                        "C" + juce::String (5 - getOctaveOffset (d.fittingMiddleC.value_or (MiddleC::c4)));
                    return d.number > 0 ? "the names here count middle C as " + setting + ", as their audio bears out"
                                        : "nothing heard here tells how the names count middle C: read as " + setting;
                }
                case Kind::pitchCheckRefusals:
                    return (d.number == 1 ? juce::String ("the pitch check refuses 1 root")
                                          : "the pitch check refuses " + juce::String (d.number) + " roots")
                           + ": " + options.noPitchCheck + " keeps the notes the names and files give";
                case Kind::folderCutShort:
                    return "the folder could not be read to its end (" + d.reason + "), so it gets no preset";
                case Kind::volumeTop:
                    return "the top folder of a drive has no name to give its preset";
                case Kind::macCompanionFile:
                    return "skipped, a macOS companion file";
                default:
                    break;
            }

            return {};
        }
        juce::String describeChoiceWords (const Diagnostic& d)
        {
            using Kind = Diagnostic::Kind;
            const juce::String from (d.number), to (d.otherNumber);

            switch (d.kind)
            {
                case Kind::leftOutByChoice:
                    return "left out, as chosen";
                case Kind::choiceWithoutLoop:
                    return "its loop is chosen on, but neither the file nor the choice gives one";
                case Kind::choiceForMissingSample:
                    return "a choice kept for a sample no longer in the folder, dropped";
                case Kind::choicesFileRefused:
                    return (d.token == "unreadable" ? "the choices file could not be read (" + d.reason + ")"
                            : d.token == "version"
                                ? "the choices file is of a version this Sorvane does not know (" + d.reason + ")"
                                : "the choices file cannot be read at line " + juce::String (d.number) + " (" + d.reason
                                      + ")")
                           + ": it is left as it is, and the folder is mapped without it";
                case Kind::choiceOutOfRange:
                    break;
                default:
                    return {};
            }

            if (d.token == "root")
                return "the chosen root " + from + " is not a MIDI note from 0 to 127";

            if (d.token == "layer" || d.token == "take")
                return "the chosen " + juce::String (d.token == "layer" ? "velocity layer " : "round-robin take ")
                       + from + " is not from 1 to " + (d.token == "layer" ? "127" : "999");

            if (d.token == "keys")
                return "the chosen keys " + from + " to " + to + " are not keys from 0 to 127, the lowest first";

            if (d.token == "velocities")
                return "the chosen velocities " + from + " to " + to
                       + " are not velocities from 1 to 127, the lowest first";

            if (d.token == "tuning")
                return "the chosen tuning of " + from + " cents is more than 96 semitones either way";

            if (d.token == "volume")
                return "the chosen volume of " + juce::String ((double) d.number / 10.0, 1)
                       + " dB is not from -96 dB to +24 dB";

            if (d.token == "pan")
                return "the chosen pan " + from + " is not from -100 (left) to 100 (right)";

            if (d.token == "start")
                return "the chosen start at frame " + from + " is not inside its " + to + " frames of audio";

            return "the chosen loop from frame " + from + " to frame " + to
                   + " does not lie inside its audio, its start before its end";
        }
    } // namespace

    juce::String describeDiagnostic (const Diagnostic& d, MiddleC middleC, const OptionWords& options)
    {
        using Kind = Diagnostic::Kind;

        switch (d.kind)
        {
            // The file itself and its loop.
            case Kind::cannotOpen:
            case Kind::chunkRunsPastEnd:
            case Kind::chunkTooShort:
            case Kind::countBeyondChunk:
            case Kind::tooManyChunks:
            case Kind::blockRunsPastEnd:
            case Kind::blockTooShort:
            case Kind::notAudio:
            case Kind::noFileNote:
            case Kind::fileNoteOutOfRange:
            case Kind::disagreeingRoots:
            case Kind::audioCutOff:
            case Kind::loopNotAfterStart:
            case Kind::loopPastAudio:
            case Kind::loopMarkerMissing:
            case Kind::wavLoopLeftOut:
            case Kind::aiffLoopLeftOut:
                return describeFileWords (d, middleC);
            case Kind::loopClicks:
            case Kind::loopMoved:
            case Kind::loopCrossfaded:
            case Kind::loopFound:
            case Kind::noLoopFound:
                return describeLoopWords (d, options);
            // Its name.
            case Kind::nameNoteOutOfRange:
            case Kind::twoNotesInName:
            case Kind::twoLayersInName:
            case Kind::twoTakesInName:
            case Kind::bothSidesInName:
            case Kind::noNoteInName:
            case Kind::noNoteInFileOrName:
                return describeNameWords (d);
            // Its audio.
            case Kind::noClearPitch:
            case Kind::refutedRoot:
            case Kind::rootOctaveAboveHeard:
            case Kind::rootOctavesFromHeard:
            case Kind::tunedByAudio:
            case Kind::loudnessDecides:
            case Kind::silenceTrimmed:
                return describeAudioWords (d, middleC, options);
            // Its place among the others.
            case Kind::tooManyLayers:
            case Kind::layerNamingClash:
            case Kind::takeNamingClash:
            case Kind::sideNamingClash:
            case Kind::samePlace:
            case Kind::missingStereoHalf:
            case Kind::refusedStereoHalf:
            case Kind::hatChoked:
                return describePlaceWords (d, middleC, options);
            // The folder, and what is left out.
            case Kind::octaveShift:
            case Kind::drumNotKnown:
            case Kind::noFreeKey:
            case Kind::soundsLikeKit:
            case Kind::middleCFound:
            case Kind::pitchCheckRefusals:
            case Kind::folderCutShort:
            case Kind::volumeTop:
            case Kind::macCompanionFile:
                return describeFolderWords (d, middleC, options);
            // What the musician chose.
            case Kind::leftOutByChoice:
            case Kind::choiceOutOfRange:
            case Kind::choiceWithoutLoop:
            case Kind::choiceForMissingSample:
            case Kind::choicesFileRefused:
                return describeChoiceWords (d);
            case Kind::leftOutForProblem:
            {
                juce::StringArray why;

                for (auto& cause : d.causes)
                    why.add (describeDiagnostic (cause, middleC, options));

                return "left out"
                       + (options.leaveOutProblems.isEmpty() ? juce::String() : " (" + options.leaveOutProblems + ")")
                       + ": " + why.joinIntoString ("; ");
            }
        }

        return {};
    }
} // namespace sorvane
