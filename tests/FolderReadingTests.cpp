// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagnosticWords.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "engine/FolderReading.h"
#include "engine/MappedFolderJob.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

#include <thread>

using namespace sorvane;

namespace
{
    // Reads folders of small generated sounds in the background and compares the outcome with
    // reading them in one pass. A FolderReading works on a thread pool through a
    // SampleReadingCache, while the test polls its snapshots until one says finished or cancelled.
    // Raising the listening level starts more work on the same reading, so the tests wait again
    // after it. In each test the pool and the cache are declared before the reading, so they
    // outlive it. The last test stands apart and checks what is reported about a preset already on
    // disk.
    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << file.getFullPathName();
    }

    // Waits, off the clock of any assertion, until the reading says it is done.
    FolderReading::Snapshot waitUntilFinished (const FolderReading& reading)
    {
        for (;;)
        {
            // The snapshot that reports the end is the one returned, so the caller's checks all
            // look at one moment and not at a later state.
            auto snapshot = reading.getSnapshot();

            // Cancelling ends the wait too, so a cancelled reading need not count as finished.
            if (snapshot.finished || snapshot.cancelled)
                return snapshot;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    // Turns readings into one text line each, so that two lists can be compared whole and a
    // failure can be read. A line holds the file name, the note or -1, "heard" if its pitch was
    // listened for, the pitch heard or "-", and the problem in words. Loudness is not part of it.
    juce::String describe (const std::vector<SampleReading>& readings)
    {
        juce::StringArray lines;

        for (auto& r : readings)
            lines.add (r.fileName + " " + juce::String (r.file.note.value_or (-1)) + " "
                       + (r.file.listened ? "heard " : "")
                       + (r.file.pitch.has_value() ? juce::String (r.file.pitch->note) : "-") + " "
                       + wordsOf (r.file.problem));

        return lines.joinIntoString ("\n");
    }
} // namespace

// Goes through the folder twice, first without listening and then with it, and checks readings,
// plan and problems each time against the single pass. A third reading starts without listening
// and has it turned on afterwards.
TEST (FolderReading, ReadsChunksThenHearsAndGivesWhatTheBatchJobWouldWrite)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Flute");
    using namespace SampleFileBytes;

    // Tones that sound their names, one of them carrying its note in a chunk, a companion file
    // and a file that is no audio.
    for (auto [name, midi] : { std::pair { "Flute C4.wav", 60.0 }, std::pair { "Flute E4.wav", 64.0 } })
        writeBytes (folder.getChildFile (name),
                    SynthesisedSounds::toWavFile (SynthesisedSounds::synthesise ({ midi, 0.5 })));

    writeBytes (folder.getChildFile ("Flute G4.wav"), wavWithNote (67));
    writeBytes (folder.getChildFile ("._Flute C4.wav"), "Mac OS X companion");
    writeBytes (folder.getChildFile ("Flute A4.wav"), "not audio");

    const auto contents = readFolderContents (folder);
    juce::ThreadPool pool (3);
    // Shared by both rounds, so the second one starts with what the first has read and still has
    // to hear the files.
    SampleReadingCache cache;
    MapOptions options { MapMode::automatic, MiddleC::c4, true };

    for (auto listening : { Listening::no, Listening::yes })
    {
        FolderReading reading (folder, contents, pool, cache, listening);
        const auto done = waitUntilFinished (reading);
        // The batch job follows its options, so they have to ask for the same listening as this
        // round's reading.
        options.checkPitch = listening == Listening::yes;

        // The two tones, the file with a note chunk, the companion and the one that is no audio:
        // the last two count as files to get through as well.
        EXPECT_EQ (done.numFiles, 5);
        EXPECT_EQ (FolderReading::getProgress (done), (std::pair { 5, 5 }));

        // The same readings, and so the same plan, as the batch job's single pass.
        const auto expected = readSamples (contents.samplePaths,
                                           [listening] (const juce::File& f) { return readSampleFile (f, listening); });
        // The text keeps the order of the list, so the readings must stand in listing order,
        // whichever of the three threads finished first.
        EXPECT_EQ (describe (done.getReadSoFar()), describe (expected));

        // One plan is made from the readings at hand, the other by a job that reads the files
        // itself. With planOnly neither writes a preset into the folder.
        const auto planned =
            planMappedPreset (folder, contents, done.getReadSoFar(), options, presetTemplateText, Writing::planOnly);
        const auto batch = makeMappedPreset (folder, contents, options, presetTemplateText, Writing::planOnly);
        EXPECT_EQ (planned.kind, batch.kind);
        EXPECT_EQ (linesOf (planned.diagnostics, Diagnostic::Severity::problem),
                   linesOf (batch.diagnostics, Diagnostic::Severity::problem));
        // Two empty lists would also be equal, so the one expected problem is spelled out. The
        // companion file adds none.
        EXPECT_EQ (linesOf (planned.diagnostics, Diagnostic::Severity::problem),
                   juce::StringArray ({ "Flute A4.wav: not a WAV or AIFF file that can be read" }));
    }

    // Turned on later, the listening hears what was only read.
    SampleReadingCache fresh;
    // The cache used above already holds heard readings; an empty one makes sure that this reading
    // begins with nothing heard.
    FolderReading reading (folder, contents, pool, fresh, Listening::no);
    EXPECT_FALSE (waitUntilFinished (reading).listening);
    reading.listen();
    // This works only if listen() has made the reading unfinished by the time it returns;
    // otherwise the wait would hand back the earlier snapshot at once.
    const auto heard = waitUntilFinished (reading);
    EXPECT_TRUE (heard.listening);
    EXPECT_EQ (describe (heard.getReadSoFar()),
               describe (readSamples (contents.samplePaths,
                                      [] (const juce::File& f) { return readSampleFile (f, Listening::yes); })));
}

// Steps through what makes a cached reading stand or fall: the file's size and time count, its
// contents alone do not.
TEST (FolderReading, AFileIsReadAgainOnlyWhenItChanges)
{
    ScopedTempFolder temp;
    const auto file = temp.get().getChildFile ("Harp.wav");
    writeBytes (file, SampleFileBytes::wavWithNote (60));
    const auto time = juce::Time (2020, 0, 1, 12, 0);
    ASSERT_TRUE (file.setLastModificationTime (time));

    SampleReadingCache cache;
    EXPECT_EQ (cache.read (file, Listening::no).note.value_or (-1), 60);

    // Another note of the same size and time: what was read stands.
    writeBytes (file, SampleFileBytes::wavWithNote (62));
    // Writing moved the time, so it is put back; to the cache the file now looks untouched.
    ASSERT_TRUE (file.setLastModificationTime (time));
    // Still 60, although the file now says 62: the answer comes from the cache.
    EXPECT_EQ (cache.read (file, Listening::no).note.value_or (-1), 60);
    // A reading made without listening does not answer a request for one with it.
    EXPECT_FALSE (cache.find (file, Listening::yes).has_value()) << "it was never heard";

    // A new time: read again.
    ASSERT_TRUE (file.setLastModificationTime (time + juce::RelativeTime::seconds (10)));
    EXPECT_EQ (cache.read (file, Listening::no).note.value_or (-1), 62);
}

// Loudness and pitch are separate results of listening. The reading first measures loudness alone
// and is then asked for pitch, which it must not take as already done.
TEST (FolderReading, AKitMeasuredForItsLoudnessIsHeardForItsPitchWhenAskedAfter)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Kit");

    for (auto [name, midi] : { std::pair { "Tom 1.wav", 50.0 }, std::pair { "Tom 2.wav", 45.0 } })
        writeBytes (folder.getChildFile (name),
                    SynthesisedSounds::toWavFile (SynthesisedSounds::synthesise ({ midi, 0.5 })));

    juce::ThreadPool pool (2);
    SampleReadingCache cache;
    FolderReading reading (folder, readFolderContents (folder), pool, cache, Listening::loudness);
    const auto measured = waitUntilFinished (reading);
    // numHeard counts files measured for loudness as well, so both are in it before any pitch was
    // heard.
    ASSERT_EQ (measured.numHeard, 2);

    for (auto& r : measured.readings)
    {
        EXPECT_TRUE (r.file.loudness.has_value()) << r.fileName;
        EXPECT_FALSE (r.file.listened) << r.fileName << ": the drums mode hears no pitch";
    }

    // Its loudness is not its pitch: each is heard again, and the cache holds what was heard.
    reading.listen (Listening::yes);
    const auto heard = waitUntilFinished (reading);
    EXPECT_EQ (heard.level, Listening::yes);
    // The tones were made at 50 and 45 and are heard as such. The -1 is the missing note chunk,
    // which listening does not fill in.
    EXPECT_EQ (describe (heard.readings),
               juce::String ("Tom 1.wav -1 heard 50 no note in the file (no smpl or inst chunk)\n"
                             "Tom 2.wav -1 heard 45 no note in the file (no smpl or inst chunk)"));
    // Hearing the pitch has not cost the cache its answer for loudness.
    EXPECT_TRUE (cache.find (folder.getChildFile ("Tom 1.wav"), Listening::loudness).has_value());
    EXPECT_TRUE (cache.find (folder.getChildFile ("Tom 1.wav"), Listening::yes).has_value());
}

TEST (FolderReading, CancelledItStopsAndKeepsWhatWasRead)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Many");

    // Many files, so that cancelling is likely to come while some are unread. The checks hold for
    // any number read by then.
    for (int i = 0; i < 200; ++i)
        writeBytes (folder.getChildFile ("Hit " + juce::String (i) + ".wav"), SampleFileBytes::wavWithNote (60));

    juce::ThreadPool pool (2);
    SampleReadingCache cache;
    FolderReading reading (folder, readFolderContents (folder), pool, cache, Listening::yes);
    reading.cancel();
    const auto cancelled = waitUntilFinished (reading);
    EXPECT_TRUE (cancelled.cancelled);
    // After a cancel the list holds just the files that were read, with no blank entries for the
    // others, while numFiles stays at the full 200.
    EXPECT_EQ ((int) cancelled.getReadSoFar().size(), cancelled.numRead);
    EXPECT_EQ (cancelled.numFiles, 200);
}

TEST (FolderJob, AnExistingPresetSaysHowManySamplesItHasAndWhen)
{
    ScopedTempFolder temp;
    const auto preset = temp.get().getChildFile ("Harp.dspreset");
    EXPECT_FALSE (findExistingPreset (preset).has_value());

    // Two of the three samples share a line, so counting lines would give 2. The outer element is
    // never closed, and the count must still come out as 3.
    ASSERT_TRUE (preset.replaceWithText ("<DecentSampler>\n<groups>\n<group>\n<sample path=\"a.wav\"/>\n"
                                         "<sample path=\"b.wav\"/><sample path=\"c.wav\"/>\n</group>\n</groups>\n"));
    const auto time = juce::Time (2024, 5, 3, 9, 30);
    ASSERT_TRUE (preset.setLastModificationTime (time));
    const auto existing = findExistingPreset (preset);
    ASSERT_TRUE (existing.has_value());
    EXPECT_EQ (existing->numSamples, 3);
    // Compared in whole seconds, since a file system may keep times less finely than in
    // milliseconds.
    EXPECT_EQ (existing->modified.toMilliseconds() / 1000, time.toMilliseconds() / 1000);
    // The path exists, so existence alone is not enough; it has to be a file.
    EXPECT_FALSE (findExistingPreset (temp.get()).has_value()) << "a folder is no preset";
}
