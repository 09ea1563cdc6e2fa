// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHelpers.h"

#include "preset/PresetDocument.h"

#include <cstdlib>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace sorvane;

#if JUCE_WINDOWS

static juce::File makeUniqueTempFolder()
{
    // CreateDirectoryW fails when the name is taken, so test programs running side by side never
    // share a folder.
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate =
            temp.getChildFile ("sorvane-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));

        if (CreateDirectoryW (candidate.getFullPathName().toWideCharPointer(), nullptr))
            return candidate;
    }

    return {};
}

#else

static juce::File makeUniqueTempFolder()
{
    // mkdtemp picks and creates the name in one step, so test programs running side by side
    // never share a folder.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("sorvane-test-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    ::chmod (pattern.c_str(), 0755);
    return juce::File (pattern);
}

#endif

ScopedTempFolder::ScopedTempFolder() : folder (makeUniqueTempFolder()) {}

ScopedTempFolder::~ScopedTempFolder()
{
    if (folder == juce::File())
        return;

#if JUCE_WINDOWS
    // Tests may leave read-only files behind; take the mark off so they can go.
    for (auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        SetFileAttributesW (file.getFullPathName().toWideCharPointer(), FILE_ATTRIBUTE_NORMAL);
#else
    // Tests may leave read-only folders behind; make them writable again so they can go.
    std::system (("chmod -R u+rwx '" + folder.getFullPathName().replace ("'", "'\\''") + "' 2>/dev/null").toRawUTF8());
#endif
    folder.deleteRecursively();
}

juce::File ScopedTempFolder::makeFolder (const juce::String& name) const
{
    auto child = folder.getChildFile (name);
    child.createDirectory();
    return child;
}

void createFiles (const juce::File& folder, const juce::StringArray& names)
{
    for (auto& name : names)
        juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name).create();
}

void createFileWithRawName (const juce::File& folder, const std::string& rawName)
{
#if JUCE_WINDOWS
    // Windows names are UTF-16, so a name given as bytes is UTF-8 here.
    const auto path = folder.getFullPathName() + "\\" + juce::String::fromUTF8 (rawName.data(), (int) rawName.size());
    const auto handle = CreateFileW (
        path.toWideCharPointer(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle (handle);
#else
    const auto path = folder.getFullPathName().toStdString() + "/" + rawName;
    const auto fd = ::open (path.c_str(), O_CREAT | O_WRONLY, 0644);

    if (fd >= 0)
        ::close (fd);
#endif
}

std::string toBytes (const juce::MemoryBlock& block)
{
    if (block.isEmpty())
        return {};

    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return toBytes (block);
}

std::string readFixture (const juce::String& name)
{
#if JUCE_WINDOWS
    // The source tree's path means nothing to a Windows program, so the build copies the
    // fixtures beside the test programs.
    const auto fixtures =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("fixtures");
#else
    const auto fixtures = juce::File (SORVANE_TEST_STUBS_DIR).getSiblingFile ("fixtures");
#endif
    return readBytes (fixtures.getChildFile (name));
}

juce::StringArray listFolder (const juce::File& folder)
{
    juce::StringArray names;

    for (auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}

juce::StringArray readSamplePaths (const juce::File& presetFile)
{
    juce::StringArray paths;
    auto root = juce::XmlDocument::parse (presetFile);

    if (root == nullptr)
        return paths;

    if (auto* groups = root->getChildByName ("groups"))
        if (auto* group = groups->getChildByName ("group"))
            for (auto* sample : group->getChildWithTagNameIterator ("sample"))
                paths.add (sample->getStringAttribute ("path"));

    return paths;
}

#if ! JUCE_WINDOWS

ScopedStubbedOpener::ScopedStubbedOpener()
    : logFile (logFolder.get().getChildFile ("opener.log"))
    , oldPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
{
    setenv ("PATH", (juce::String (SORVANE_TEST_STUBS_DIR) + ":" + oldPath).toRawUTF8(), 1);
    setenv ("SORVANE_TEST_OPENER_LOG", logFile.getFullPathName().toRawUTF8(), 1);
}

ScopedStubbedOpener::~ScopedStubbedOpener()
{
    setenv ("PATH", oldPath.toRawUTF8(), 1);
    unsetenv ("SORVANE_TEST_OPENER_LOG");
}

bool ScopedStubbedOpener::hasRun() const { return logFile.existsAsFile(); }

std::vector<std::string> ScopedStubbedOpener::waitForArguments (bool& ok, int timeoutMs) const
{
    for (int waited = 0; waited < timeoutMs && ! hasRun(); waited += 10)
        juce::Thread::sleep (10);

    ok = hasRun();
    std::vector<std::string> records;

    if (! ok)
        return records;

    const auto bytes = readBytes (logFile);
    std::string::size_type start = 0;

    for (auto end = bytes.find ('\0'); end != std::string::npos; end = bytes.find ('\0', start))
    {
        records.push_back (bytes.substr (start, end - start));
        start = end + 1;
    }

    // The first record is the count the opener was given; it must match what follows.
    ok = ! records.empty() && records.front() == std::to_string (records.size() - 1);

    if (! records.empty())
        records.erase (records.begin());

    return records;
}

#endif
