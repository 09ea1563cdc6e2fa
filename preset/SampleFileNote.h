#pragma once

// Reading a sample's root note, tuning and loop from the file itself: the facts its chunks give,
// read once, and what the mapping makes of them. The audio is decoded only where it is listened
// to, so this is a library of its own that the window does not link.
#include "SampleMap.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace juce
{
    class AudioFormatReader;
}

/** Given the reader of a file whose chunks have been read, ready to read its audio. */
using AudioListener = std::function<void (juce::AudioFormatReader&)>;

/** The root note a WAV file's smpl chunk (MIDI unity note) or inst chunk (unshifted note), or an
    AIFF file's INST chunk (base note) gives. Only the headers and chunks are read, never the
    audio, so the time taken does not grow with the file; unless a listener is given, which is
    then handed a reader of the audio through the same open file, so that a file is opened and its
    chunks read once for both.
*/
FileNote readSampleFileNote (const juce::File& file);
FileNote readSampleFileNote (const juce::File& file, const AudioListener& listen);

/** The same for a file's bytes given as a stream, such as one over memory. */
FileNote readSampleFileNote (std::unique_ptr<juce::InputStream> stream);
FileNote readSampleFileNote (std::unique_ptr<juce::InputStream> stream, const AudioListener& listen);
