#include "PresetDocument.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>

namespace
{
    // The framework keeps its strings as UTF-8 on every platform this is built for, so their bytes
    // can be copied as they are.
    static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>);

    std::string_view utf8Of (const juce::String& text)
    {
        // sizeInBytes() finds the end with strlen, where getNumBytesAsUTF8() decodes every character.
        const auto pointer = text.getCharPointer();
        return { pointer.getAddress(), pointer.sizeInBytes() - 1 };
    }

    std::string_view utf8Of (std::string_view text) { return text; }

    // Every builder here appends to one buffer, so that a whole document is written with no text
    // made for an attribute or a line on the way; the make... functions below return what the
    // same builders append. Appending is an inlined copy after a check for room, which fails only
    // for names that need much escaping, since the buffer is made as large as the text is expected
    // to be; running out of memory throws, as it would for any string.
    class TextBuffer
    {
    public:
        explicit TextBuffer (size_t expectedBytes)
            : storage (juce::jmax (expectedBytes, (size_t) 64))
            , capacity (juce::jmax (expectedBytes, (size_t) 64))
        {
        }

        void append (std::string_view text)
        {
            if (text.size() > capacity - used)
                grow (text.size());

            std::memcpy (storage + used, text.data(), text.size());
            used += text.size();
        }

        /** The text as a string of the framework's, which copies it with one memcpy. */
        juce::String toString() const
        {
            if (used == 0)
                return {};

            return { juce::CharPointer_UTF8 (storage.get()), juce::CharPointer_UTF8 (storage + used) };
        }

    private:
        void grow (size_t extraBytes)
        {
            capacity = juce::jmax (capacity * 2, used + extraBytes);
            storage.realloc (capacity);
        }

        juce::HeapBlock<char, true> storage;
        size_t capacity = 0, used = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextBuffer)
    };

    // The characters replaced are all ASCII, and no byte of a longer UTF-8 sequence is, so the
    // bytes can be looked at one by one and the runs between them copied whole.
    void appendEscaped (TextBuffer& out, std::string_view value)
    {
        size_t runStart = 0;

        for (size_t i = 0; i < value.size(); ++i)
        {
            std::string_view replacement;

            switch (value[i])
            {
                case '&':
                    replacement = "&amp;";
                    break;
                case '<':
                    replacement = "&lt;";
                    break;
                case '"':
                    replacement = "&quot;";
                    break;
                case '\t':
                    replacement = "&#9;";
                    break;
                case '\n':
                    replacement = "&#10;";
                    break;
                case '\r':
                    replacement = "&#13;";
                    break;
                default:
                    continue;
            }

            out.append (value.substr (runStart, i - runStart));
            out.append (replacement);
            runStart = i + 1;
        }

        out.append (value.substr (runStart));
    }

    void appendDecimal (TextBuffer& out, int value)
    {
        char digits[16];
        const auto end = std::to_chars (std::begin (digits), std::end (digits), value).ptr;
        out.append ({ digits, (size_t) (end - digits) });
    }

    void appendAttribute (TextBuffer& out, std::string_view name, std::string_view value)
    {
        out.append (name);
        out.append ("= \"");
        appendEscaped (out, value);
        out.append ("\" ");
    }

    void appendAttribute (TextBuffer& out, std::string_view name, int value)
    {
        out.append (name);
        out.append ("= \"");
        appendDecimal (out, value);
        out.append ("\" ");
    }

    // An element's start: "<tag ", the attribute texts joined by two spaces, and then either the
    // opening of its content or, for none, the end of the empty element.
    template <typename Attributes>
    void appendElementStart (TextBuffer& out, std::string_view tag, const Attributes& attributes, bool hasContent)
    {
        out.append ("<");
        out.append (tag);
        out.append (" ");
        std::string_view separator = "";

        for (auto& attribute : attributes)
        {
            out.append (separator);
            out.append (utf8Of (attribute));
            separator = "  ";
        }

        out.append (hasContent ? ">\n   " : "/>\n");
    }

    // What follows the content of an element that has one.
    void appendElementEnd (TextBuffer& out, std::string_view tag)
    {
        out.append ("\n</");
        out.append (tag);
        out.append (">\n");
    }

    void appendSampleLine (TextBuffer& out, const SampleEntry& entry)
    {
        out.append ("<sample ");
        appendAttribute (out, "loNote", entry.loNote);
        appendAttribute (out, "hiNote", entry.hiNote);
        appendAttribute (out, "loVel", entry.loVel);
        appendAttribute (out, "hiVel", entry.hiVel);
        appendAttribute (out, "rootNote", entry.rootNote);
        appendAttribute (out, "path", utf8Of (entry.fileName));
        out.append (" />");
    }

    void appendGroup (TextBuffer& out, const std::vector<SampleEntry>& entries)
    {
        const juce::StringArray noAttributes;
        appendElementStart (out, "group", noAttributes, ! entries.empty());

        if (entries.empty())
            return;

        for (size_t i = 0; i < entries.size(); ++i)
        {
            if (i > 0)
                out.append ("\n");

            appendSampleLine (out, entries[i]);
        }

        appendElementEnd (out, "group");
    }

    // Room for a line with every number at its longest, so that the buffer grows only for names
    // that need escaping.
    size_t maxBytesOfLines (const std::vector<SampleEntry>& entries)
    {
        constexpr size_t maxLineWithoutName = 160;
        size_t numBytes = 0;

        for (auto& entry : entries)
            numBytes += maxLineWithoutName + utf8Of (entry.fileName).size();

        return numBytes;
    }
} // namespace

juce::String escapeAttributeValue (const juce::String& value)
{
    if (! value.containsAnyOf ("&<\"\t\n\r"))
        return value;

    const auto bytes = utf8Of (value);
    TextBuffer escaped (bytes.size() + 32);
    appendEscaped (escaped, bytes);
    return escaped.toString();
}

juce::String makeAttribute (const juce::String& name, const juce::String& value)
{
    const auto bytes = utf8Of (value);
    TextBuffer text (64 + bytes.size());
    appendAttribute (text, utf8Of (name), bytes);
    return text.toString();
}

juce::String makeElement (const juce::String& tag, const juce::StringArray& attributes, const juce::String& content)
{
    const auto bytes = utf8Of (content);
    TextBuffer text (256 + bytes.size());
    appendElementStart (text, utf8Of (tag), attributes, ! bytes.empty());

    if (! bytes.empty())
    {
        text.append (bytes);
        appendElementEnd (text, utf8Of (tag));
    }

    return text.toString();
}

juce::String makeSampleLine (const SampleEntry& entry)
{
    TextBuffer text (256);
    appendSampleLine (text, entry);
    return text.toString();
}

std::vector<SampleEntry> assignNotes (const juce::StringArray& sortedPaths, int startNote)
{
    std::vector<SampleEntry> entries;

    if (startNote > 127)
        return entries;

    entries.reserve ((size_t) juce::jmin (sortedPaths.size(), 128 - juce::jmax (0, startNote)));
    const auto separator = juce::File::getSeparatorChar();
    auto note = startNote;

    for (auto& path : sortedPaths)
    {
        // The name part starts after the last separator; being ASCII, it is found among the bytes.
        const auto bytes = utf8Of (path);
        const auto nameStart = bytes.find_last_of ((char) separator) + 1; // 0 when there is none
        entries.push_back (SampleEntry::onKey (nameStart == 0 ? path : juce::String (juce::CharPointer_UTF8 (bytes.data() + nameStart), juce::CharPointer_UTF8 (bytes.data() + bytes.size())), note));

        if (note == 127)
            break;

        ++note;
    }

    return entries;
}

PresetDocument buildPresetDocument (const std::vector<SampleEntry>& entries, const juce::String& templateText)
{
    constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    constexpr std::string_view rootTag = "DecentSampler", groupsEnd = "</groups>";
    const std::string_view rootAttributes[] = { "minVersion=\"1.0.0\"" };

    // The group takes the place of the template's first "</groups>", followed by a line feed and
    // that end tag; a template without one is the root's content as it is.
    const auto body = utf8Of (templateText);
    const auto groupPosition = body.find (groupsEnd);

    TextBuffer text (declaration.size() + 256 + body.size() + maxBytesOfLines (entries));
    text.append (declaration);
    appendElementStart (text, rootTag, rootAttributes, ! body.empty());

    if (! body.empty())
    {
        if (groupPosition == std::string_view::npos)
        {
            text.append (body);
        }
        else
        {
            text.append (body.substr (0, groupPosition));
            appendGroup (text, entries);
            text.append ("\n");
            text.append (body.substr (groupPosition));
        }

        appendElementEnd (text, rootTag);
    }

    return { text.toString(), (int) entries.size() };
}

PresetDocument buildPresetDocument (const juce::StringArray& sortedPaths, int startNote, const juce::String& templateText)
{
    return buildPresetDocument (assignNotes (sortedPaths, startNote), templateText);
}
