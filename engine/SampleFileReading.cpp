// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleFileReading.h"

#include "LoopListening.h"

#include "analysis/PitchDetection.h"
#include "analysis/SoundStart.h"
#include "samplefile/SampleAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace sorvane
{
    namespace
    {
        // The start of the audio that the facts locate, decoded, heard and measured, and where asked
        // its loops; nothing heard where the audio cannot be decoded or the detection does not take
        // its rate.
        void hear (const SampleFileFacts& facts, juce::InputStream& stream, Listening listening, FileNote& note)
        {
            const auto loudnessOnly = listening == Listening::loudness || listening == Listening::loudnessAlone;
            note.silent = ! loudnessOnly;
            const auto reader = openSampleAudio (facts, stream);

            if (reader == nullptr)
                return;

            const auto numFrames = getFramesHeard (reader->sampleRate);

            if (! numFrames.has_value())
                return;

            if (const auto mono = readMonoStart (*reader, *numFrames))
            {
                // A drum has no pitch to hear; its loudness and where its sound starts cost one
                // pass each over what is read.
                if (loudnessOnly)
                {
                    note.loudness = measureLoudness (*mono, reader->sampleRate);

                    if (listening == Listening::loudness)
                    {
                        note.soundStart = findSoundStart (*mono, reader->sampleRate);
                        note.startSought = true;
                    }

                    return;
                }

                const auto hearing = listenToStart (*mono, reader->sampleRate);
                note.pitch = hearing.pitch;
                note.silent = hearing.silent;
                note.loudness = measureLoudness (*mono, reader->sampleRate);
                note.soundStart = findSoundStart (*mono, reader->sampleRate);
                note.startSought = true;
            }

            note.loops = hearLoops (*reader, note, listening == Listening::withLoops);
        }
    } // namespace

    bool isHeardAsAsked (const FileNote& note, Listening listening)
    {
        return ! note.opened || listensEnough (getListened (note), listening);
    }

    FileNote readSampleFile (std::unique_ptr<juce::InputStream> stream, Listening listening)
    {
        if (stream == nullptr)
            return takeFileNote ({});

        const auto facts = readSampleFileFacts (*stream);
        auto note = takeFileNote (facts);

        if ((listening == Listening::loudness || listening == Listening::loudnessAlone) && note.opened)
        {
            hear (facts, *stream, listening, note);
        }
        else if (listening != Listening::no && note.opened)
        {
            note.listened = true;
            hear (facts, *stream, listening, note);
        }

        return note;
    }

    FileNote readSampleFile (const juce::File& file, Listening listening)
    {
        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (stream->failedToOpen())
        {
            FileNote result;
            result.problem = Diagnostic {};
            result.problem->kind = Diagnostic::Kind::cannotOpen;
            // Windows words its reasons as sentences on a line of their own.
            result.problem->reason = stream->getStatus().getErrorMessage().trimCharactersAtEnd (". \r\n");
            return result;
        }

        return readSampleFile (std::move (stream), listening);
    }
} // namespace sorvane
