#include "PresetDocument.h"

juce::String escapeAttributeValue (const juce::String& value)
{
    if (! value.containsAnyOf ("&<\"\t\n\r"))
        return value;

    juce::String escaped;
    escaped.preallocateBytes (value.getNumBytesAsUTF8() + 32);

    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        switch (auto c = p.getAndAdvance())
        {
            case '&':
                escaped << "&amp;";
                break;
            case '<':
                escaped << "&lt;";
                break;
            case '"':
                escaped << "&quot;";
                break;
            case '\t':
                escaped << "&#9;";
                break;
            case '\n':
                escaped << "&#10;";
                break;
            case '\r':
                escaped << "&#13;";
                break;
            default:
                escaped << juce::String::charToString (c);
                break;
        }
    }

    return escaped;
}

juce::String makeAttribute (const juce::String& name, const juce::String& value)
{
    return name + "= \"" + escapeAttributeValue (value) + "\" ";
}

juce::String makeElement (const juce::String& tag, const juce::StringArray& attributes, const juce::String& content)
{
    auto text = "<" + tag + " " + attributes.joinIntoString ("  ");

    if (content.isNotEmpty())
        text << ">\n   " << content << "\n</" << tag << ">";
    else
        text << "/>";

    return text + "\n";
}

juce::String makeSampleLine (const SampleEntry& entry)
{
    return "<sample "
           + makeAttribute ("loNote", juce::String (entry.loNote))
           + makeAttribute ("hiNote", juce::String (entry.hiNote))
           + makeAttribute ("loVel", juce::String (entry.loVel))
           + makeAttribute ("hiVel", juce::String (entry.hiVel))
           + makeAttribute ("rootNote", juce::String (entry.rootNote))
           + makeAttribute ("path", entry.fileName)
           + " />";
}

std::vector<SampleEntry> assignNotes (const juce::StringArray& sortedPaths, int startNote)
{
    std::vector<SampleEntry> entries;

    if (startNote > 127)
        return entries;

    auto note = startNote;

    for (auto& path : sortedPaths)
    {
        entries.push_back (SampleEntry::onKey (path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false), note));

        if (note == 127)
            break;

        ++note;
    }

    return entries;
}

PresetDocument buildPresetDocument (const std::vector<SampleEntry>& entries, const juce::String& templateText)
{
    juce::StringArray lines;
    lines.ensureStorageAllocated ((int) entries.size());

    for (auto& entry : entries)
        lines.add (makeSampleLine (entry));

    auto group = makeElement ("group", {}, lines.joinIntoString ("\n"));
    auto body = templateText.replaceFirstOccurrenceOf ("</groups>", group + "\n</groups>");
    auto root = makeElement ("DecentSampler", juce::StringArray ("minVersion=\"1.0.0\""), body);

    return { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root, (int) entries.size() };
}

PresetDocument buildPresetDocument (const juce::StringArray& sortedPaths, int startNote, const juce::String& templateText)
{
    return buildPresetDocument (assignNotes (sortedPaths, startNote), templateText);
}
