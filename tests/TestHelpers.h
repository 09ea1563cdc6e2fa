// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** A fresh folder that is removed with everything in it when the test ends. */
class ScopedTempFolder
{
public:
    ScopedTempFolder();
    ~ScopedTempFolder();

    const juce::File& get() const noexcept { return folder; }

    /** A sub-folder with the given name, created. */
    juce::File makeFolder (const juce::String& name) const;

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedTempFolder)
};

/** Creates empty files with these names in a folder. */
void createFiles (const juce::File& folder, const juce::StringArray& names);

/** Creates an empty file whose name is given as raw bytes, which need not be valid UTF-8. */
void createFileWithRawName (const juce::File& folder, const std::string& rawName);

/** The bytes of a memory block as a string. */
std::string toBytes (const juce::MemoryBlock& block);

/** The bytes of a file, or of a fixture in tests/fixtures. */
std::string readBytes (const juce::File& file);
std::string readFixture (const juce::String& name);

/** The names of everything in a folder, sorted. */
juce::StringArray listFolder (const juce::File& folder);

/** The path attributes of the sample elements of a written preset, in document order. */
juce::StringArray readSamplePaths (const juce::File& presetFile);

#if ! JUCE_WINDOWS

/** Puts the stub programs first on PATH and routes the opener stub's record to a file of its
    own, restoring PATH when the test ends.
*/
class ScopedStubbedOpener
{
public:
    ScopedStubbedOpener();
    ~ScopedStubbedOpener();

    /** Waits up to timeoutMs for the opener to have run; returns its arguments, or nothing with
        ok false if it did not run (or its record does not add up).
    */
    std::vector<std::string> waitForArguments (bool& ok, int timeoutMs = 5000) const;

    /** True if the opener has run at all. */
    bool hasRun() const;

    const juce::File& getLogFile() const noexcept { return logFile; }

private:
    ScopedTempFolder logFolder;
    juce::File logFile;
    juce::String oldPath;

    JUCE_DECLARE_NON_COPYABLE (ScopedStubbedOpener)
};

#endif

namespace juce
{
    /** Lets a failed comparison of name lists show the names. */
    inline void PrintTo (const StringArray& array, std::ostream* os)
    {
        *os << "{ \"" << array.joinIntoString ("\", \"") << "\" }";
    }
} // namespace juce
