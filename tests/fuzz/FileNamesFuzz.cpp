// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the file names of one folder, through the listing's checks and order, the
// notes and the document, to the bytes written. Every input must give the fixtures' document
// around exactly the expected sample lines, well-formed XML 1.0 to libxml2, whose path
// attributes read back as the names kept; and the names kept must be exactly the samples' names
// that are UTF-8 holding only characters XML 1.0 allows.
//
// Input: the first byte is the start note (0 to 128: one value past the range, which must give
// no entries); the rest are names, separated by '/' or a zero byte (neither can be in a name).
#include "FuzzChecks.h"

#include "files/FirstNames.h"
#include "files/PresetFileWriter.h"
#include "files/SampleNames.h"
#include "files/Utf8.h"
#include "preset/PresetDocument.h"
#include "preset/PresetTemplate.h"

#include <libxml/chvalid.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace sorvane;

namespace
{
    std::string readFixture (const char* name)
    {
        std::ifstream in (std::string (SORVANE_FIXTURES_DIR) + "/" + name, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    /** The written preset around its sample lines, from the fixtures the ordinary tests compare
        with: the part up to the first sample line, the part after the last, and the whole preset
        without samples.
    */
    struct Frame
    {
        std::string head, tail, empty;
    };

    const Frame& getFrame()
    {
        static const Frame frame = []
        {
            const auto two = readFixture ("two-samples.dspreset");
            const std::string open = "<group >\r\n   ", close = "\r\n</group>\r\n";
            const auto start = two.find (open), end = two.find (close);

            if (start == std::string::npos || end == std::string::npos)
                failProperty ("tests/fixtures/two-samples.dspreset has a group of samples");

            return Frame { two.substr (0, start + open.size()), two.substr (end), readFixture ("no-samples.dspreset") };
        }();

        return frame;
    }

    bool endsWithSampleExtension (const std::string& name)
    {
        std::string lower;

        for (const auto c : name)
            lower += (c >= 'A' && c <= 'Z') ? (char) (c + ('a' - 'A')) : c;

        for (const std::string extension : { ".wav", ".aif", ".aiff" })
            if (lower.size() >= extension.size()
                && lower.compare (lower.size() - extension.size(), extension.size(), extension) == 0)
                return true;

        return false;
    }

    /** libxml2's own idea of the characters of XML 1.0. */
    bool holdsOnlyXmlCharacters (const std::string& name)
    {
        std::vector<uint32_t> codePoints;

        if (! decodeStrictUtf8 (name, &codePoints))
            return false;

        return std::all_of (codePoints.begin(), codePoints.end(), [] (uint32_t c) { return xmlIsCharQ (c); });
    }

    std::string escapeForAttribute (const std::string& name)
    {
        std::string escaped;

        for (const auto c : name)
        {
            switch (c)
            {
                case '&':
                    escaped += "&amp;";
                    break;
                case '<':
                    escaped += "&lt;";
                    break;
                case '"':
                    escaped += "&quot;";
                    break;
                case '\t':
                    escaped += "&#9;";
                    break;
                case '\n':
                    escaped += "&#10;";
                    break;
                case '\r':
                    escaped += "&#13;";
                    break;
                default:
                    escaped += c;
                    break;
            }
        }

        return escaped;
    }

    std::string expectedLine (const std::string& name, int note)
    {
        const auto n = std::to_string (note);
        return "<sample loNote= \"" + n + "\" hiNote= \"" + n + "\" loVel= \"1\" hiVel= \"127\" rootNote= \"" + n
               + "\" path= \"" + escapeForAttribute (name) + "\"  />";
    }

    std::string getAttribute (xmlNode* node, const char* name)
    {
        auto* value = xmlGetProp (node, reinterpret_cast<const xmlChar*> (name));

        if (value == nullptr)
            return "(missing)";

        std::string text (reinterpret_cast<const char*> (value));
        xmlFree (value);
        return text;
    }

    xmlNode* findChild (xmlNode* parent, const char* name)
    {
        for (auto* child = parent != nullptr ? parent->children : nullptr; child != nullptr; child = child->next)
            if (child->type == XML_ELEMENT_NODE && xmlStrEqual (child->name, reinterpret_cast<const xmlChar*> (name)))
                return child;

        return nullptr;
    }

    void ignoreXmlError (void*, xmlErrorPtr) {}

    /** Parses the written bytes as XML 1.0 and checks every sample element against the names. */
    void checkWithLibxml2 (const std::string& bytes, const std::vector<std::string>& names, int startNote)
    {
        int numErrors = 0;
        xmlSetStructuredErrorFunc (&numErrors, [] (void* counter, xmlErrorPtr) { ++*static_cast<int*> (counter); });

        auto* document = xmlReadMemory (bytes.data(), (int) bytes.size(), "preset.dspreset", nullptr, XML_PARSE_NONET);
        xmlSetStructuredErrorFunc (nullptr, ignoreXmlError);

        FUZZ_CHECK (document != nullptr && numErrors == 0, "libxml2 rejects the preset:\n" + bytes);

        auto* root = xmlDocGetRootElement (document);
        auto* group = findChild (findChild (root, "groups"), "group");
        FUZZ_CHECK (group != nullptr, "no groups/group element");

        size_t index = 0;

        for (auto* sample = group->children; sample != nullptr; sample = sample->next)
        {
            if (sample->type != XML_ELEMENT_NODE)
                continue;

            FUZZ_CHECK (index < names.size(), "more sample elements than names kept");
            const auto note = std::to_string (startNote + (int) index);
            const auto& name = names[index];
            const auto path = getAttribute (sample, "path");
            FUZZ_CHECK (path == name, "path attribute " + showBytes (path) + " for the name " + showBytes (name));

            for (auto* attribute : { "loNote", "hiNote", "rootNote" })
                FUZZ_CHECK (getAttribute (sample, attribute) == note,
                            std::string (attribute) + " of " + showBytes (name));

            ++index;
        }

        FUZZ_CHECK (index == names.size(), "fewer sample elements than names kept");
        xmlFreeDoc (document);
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    xmlInitParser();
    getFrame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const int startNote = data[0] <= 128 ? data[0] : data[0] & 0x7f;
    std::vector<std::string> names;

    for (auto& name : splitBytes (data + 1, size - 1, std::string ("/\0", 2)))
        if (! name.empty())
            names.push_back (name);

    // What the program does with a folder's names: the listing's check of each name, its order
    // and its limit as the window's Create asks for them, the notes and the document, and the bytes written.
    std::vector<std::string> kept;

    for (auto& name : names)
        if (isListedSampleName (name.data(), name.size()))
            kept.push_back (name);

    const juce::File folder ("/samples/Folder");
    const auto paths = toSortedSamplePaths (folder, kept, std::max (1, 128 - startNote));
    const auto document = buildPresetDocument (assignNotes (paths, startNote), presetTemplateText);
    const auto block = toCrLfUtf8 (document.text);
    const std::string bytes (static_cast<const char*> (block.getData()), block.getSize());

    // The names kept are exactly the samples' names that XML can carry, checked independently.
    std::vector<std::string> expected;

    for (auto& name : names)
        if (endsWithSampleExtension (name) && holdsOnlyXmlCharacters (name))
            expected.push_back (name);

    auto keptSorted = kept;
    std::sort (keptSorted.begin(), keptSorted.end());
    std::sort (expected.begin(), expected.end());
    FUZZ_CHECK (keptSorted == expected, "the names kept are not the sample names XML can carry");

    // The first names in byte order (which is code-point order) get the notes up to 127.
    const auto numEntries = startNote > 127 ? 0 : std::min (expected.size(), (size_t) (128 - startNote));
    expected.resize (numEntries);

    FUZZ_CHECK (document.numEntries == (int) numEntries,
                "numEntries " + std::to_string (document.numEntries) + ", expected " + std::to_string (numEntries));
    FUZZ_CHECK (paths.size() == std::min ((int) kept.size(), std::max (1, 128 - startNote)), "the listing's limit");

    const auto& frame = getFrame();
    std::string expectedBytes;

    if (numEntries == 0)
    {
        expectedBytes = frame.empty;
    }
    else
    {
        expectedBytes = frame.head;

        for (size_t i = 0; i < numEntries; ++i)
            expectedBytes += (i > 0 ? "\r\n" : "") + expectedLine (expected[i], startNote + (int) i);

        expectedBytes += frame.tail;
    }

    FUZZ_CHECK (bytes == expectedBytes,
                "the preset's bytes differ from the fixtures' frame around the expected lines:\n" + bytes);
    checkWithLibxml2 (bytes, expected, startNote);
    return 0;
}
