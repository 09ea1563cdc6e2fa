#pragma once

// Reading a sample's root note from the file itself, with the framework's WAV and AIFF readers.
// This is the one part of the preset code that needs the audio-format module, so it is a library
// of its own that the window does not link.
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
    AIFF file's INST chunk (base note) gives, as the framework's readers hand it over. Only the
    headers and chunks are read, never the audio, so the time taken does not grow with the file;
    unless a listener is given, which is then handed the same reader for the audio, so that a
    file is opened and its headers read once for both.
*/
FileNote readSampleFileNote (const juce::File& file);
FileNote readSampleFileNote (const juce::File& file, const AudioListener& listen);

/** The same for a file's bytes given as a stream, such as one over memory. */
FileNote readSampleFileNote (std::unique_ptr<juce::InputStream> stream);
FileNote readSampleFileNote (std::unique_ptr<juce::InputStream> stream, const AudioListener& listen);

/** The stream that the readers are given for a file's own stream: readSampleFileNote (file) reads
    through this one, so a test that stands in for the file can read through it too.
*/
std::unique_ptr<juce::InputStream> bufferedForChunks (std::unique_ptr<juce::InputStream> fileStream);

/** The framework's WAV or AIFF reader for the file's audio, made after the same checks of its
    chunks as readSampleFileNote makes, or nothing with why in problem. The reader owns the stream;
    the caller bounds how much audio it reads.
*/
std::unique_ptr<juce::AudioFormatReader> createCheckedReader (std::unique_ptr<juce::InputStream> stream, juce::String& problem);
