// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace sorvane
{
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

        // Every builder here appends to one std::string, so that a whole document is written with no
        // text made for an attribute or a line on the way; the make... functions below return what
        // the same builders append. The string is reserved as large as the text is expected to be, so
        // it grows only for names that need much escaping.
        std::string reserved (size_t expectedBytes)
        {
            std::string text;
            text.reserve (expectedBytes);
            return text;
        }

        // The framework's string copies the bytes with one memcpy.
        juce::String toString (const std::string& text)
        {
            if (text.empty())
                return {};

            return { juce::CharPointer_UTF8 (text.data()), juce::CharPointer_UTF8 (text.data() + text.size()) };
        }

        // The characters replaced are all ASCII, and no byte of a longer UTF-8 sequence is, so the
        // bytes can be looked at one by one and the runs between them copied whole.
        void appendEscaped (std::string& out, std::string_view value)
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

        // std::string's append is a call that the compiler cannot inline, and a line holds some
        // thirty pieces, so the start of a sample line, its numbers and all, is put together here
        // first and appended in one piece. An int takes at most eleven characters.
        class LineStart
        {
        public:
            void add (std::string_view piece) noexcept
            {
                std::memcpy (end, piece.data(), piece.size());
                end += piece.size();
            }

            void addAttribute (std::string_view name, int value) noexcept
            {
                add (name);
                add ("= \"");
                end = std::to_chars (end, std::end (bytes), value).ptr;
                add ("\" ");
            }

            std::string_view get() const noexcept { return { bytes, (size_t) (end - bytes) }; }

        private:
            char bytes[160];
            char* end = bytes;
        };

        void appendAttribute (std::string& out, std::string_view name, std::string_view value)
        {
            out.append (name);
            out.append ("= \"");
            appendEscaped (out, value);
            out.append ("\" ");
        }

        // An element's start: "<tag ", the attribute texts joined by two spaces, and then either the
        // opening of its content or, for none, the end of the empty element.
        template <typename Attributes>
        void appendElementStart (std::string& out, std::string_view tag, const Attributes& attributes, bool hasContent)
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
        void appendElementEnd (std::string& out, std::string_view tag)
        {
            out.append ("\n</");
            out.append (tag);
            out.append (">\n");
        }

        // What a mapped instrument adds after the six attributes, each only where it applies.
        void appendInstrumentAttributes (std::string& out, const SampleEntry& entry)
        {
            const auto add = [&out] (std::string_view name, const juce::String& value)
            { appendAttribute (out, name, utf8Of (value)); };

            if (entry.tuningCents != 0)
                add ("tuning", formatTuning (entry.tuningCents));

            if (entry.volumeDecibels.has_value())
                add ("volume", formatVolume (*entry.volumeDecibels));

            if (entry.start.has_value())
                add ("start", juce::String (*entry.start));

            if (entry.loop.has_value())
            {
                add ("loopStart", juce::String (entry.loop->start));
                add ("loopEnd", juce::String (entry.loop->end));
                add ("loopEnabled", "true");

                // Decent Sampler plays the crossfade itself, so the audio is never rewritten.
                if (entry.loopCrossfade > 0)
                {
                    add ("loopCrossfade", juce::String (entry.loopCrossfade));
                    add ("loopCrossfadeMode", "equal_power");
                }
            }
            else if (entry.loopOff)
            {
                // Decent Sampler would otherwise play the loop the file's own markers give.
                add ("loopEnabled", "false");
            }

            if (entry.seqPosition != 0)
                add ("seqPosition", juce::String (entry.seqPosition));

            if (entry.pan != 0)
                add ("pan", juce::String (entry.pan));

            if (entry.tags.isNotEmpty())
                add ("tags", entry.tags);

            // Silenced at once, as a hand on a cymbal stops it.
            if (entry.silencedByTags.isNotEmpty())
            {
                add ("silencedByTags", entry.silencedByTags);
                add ("silencingMode", "fast");
            }
        }

        // A line after another starts with the line feed between them.
        void appendSampleLine (std::string& out, const SampleEntry& entry, bool afterAnother = false)
        {
            LineStart start;
            start.add (afterAnother ? "\n<sample " : "<sample ");
            start.addAttribute ("loNote", entry.loNote);
            start.addAttribute ("hiNote", entry.hiNote);
            start.addAttribute ("loVel", entry.loVel);
            start.addAttribute ("hiVel", entry.hiVel);
            start.addAttribute ("rootNote", entry.rootNote);
            start.add ("path= \"");
            out.append (start.get());
            appendEscaped (out, utf8Of (entry.fileName));
            out.append ("\" ");
            appendInstrumentAttributes (out, entry);
            out.append (" />");
        }

        int getRoundRobinLength (const std::vector<SampleEntry>& entries)
        {
            int length = 0;

            for (auto& entry : entries)
                length = juce::jmax (length, entry.seqPosition);

            return length;
        }

        void appendGroup (std::string& out, const std::vector<SampleEntry>& entries)
        {
            juce::StringArray attributes;

            if (const auto roundRobins = getRoundRobinLength (entries); roundRobins > 0)
                attributes = { makeAttribute ("seqMode", "round_robin"),
                               makeAttribute ("seqLength", juce::String (roundRobins)) };

            appendElementStart (out, "group", attributes, ! entries.empty());

            if (entries.empty())
                return;

            for (size_t i = 0; i < entries.size(); ++i)
                appendSampleLine (out, entries[i], i > 0);

            appendElementEnd (out, "group");
        }

        // One group per number of takes where the entries give theirs, in that order; else one.
        void appendGroups (std::string& out, const std::vector<SampleEntry>& entries)
        {
            const auto givesLengths =
                std::any_of (entries.begin(), entries.end(), [] (const SampleEntry& e) { return e.seqLength > 0; });

            if (! givesLengths)
                return appendGroup (out, entries);

            std::map<int, std::vector<SampleEntry>> groups;

            for (auto& entry : entries)
                groups[entry.seqPosition > 0 ? entry.seqLength : 0].push_back (entry);

            for (auto group = groups.begin(); group != groups.end(); ++group)
            {
                if (group != groups.begin())
                    out.append ("\n");

                appendGroup (out, group->second);
            }
        }

        // Room for a line with every number at its longest, so that the buffer grows only for names
        // that need escaping.
        size_t maxBytesOfLines (const std::vector<SampleEntry>& entries)
        {
            constexpr size_t maxLineWithoutName = 160 + 224; // the six attributes, and those of an instrument
            size_t numBytes = 0;

            for (auto& entry : entries)
                numBytes += maxLineWithoutName + utf8Of (entry.fileName).size();

            return numBytes;
        }
    } // namespace

    juce::String makeAttribute (const juce::String& name, const juce::String& value)
    {
        const auto bytes = utf8Of (value);
        auto text = reserved (64 + bytes.size());
        appendAttribute (text, utf8Of (name), bytes);
        return toString (text);
    }

    juce::String makeElement (const juce::String& tag, const juce::StringArray& attributes, const juce::String& content)
    {
        const auto bytes = utf8Of (content);
        auto text = reserved (256 + bytes.size());
        appendElementStart (text, utf8Of (tag), attributes, ! bytes.empty());

        if (! bytes.empty())
        {
            text.append (bytes);
            appendElementEnd (text, utf8Of (tag));
        }

        return toString (text);
    }

    juce::String formatTuning (int cents)
    {
        const auto magnitude = std::abs ((juce::int64) cents);
        return (cents < 0 ? "-" : "") + juce::String (magnitude / 100) + "."
               + juce::String (magnitude % 100).paddedLeft ('0', 2);
    }

    juce::String formatVolume (double decibels)
    {
        const auto tenths = std::llround (decibels * 10.0);
        const auto magnitude = std::llabs (tenths);
        return (tenths < 0 ? "-" : "") + juce::String ((juce::int64) (magnitude / 10)) + "."
               + juce::String ((juce::int64) (magnitude % 10)) + "dB";
    }

    juce::String makeSampleLine (const SampleEntry& entry)
    {
        auto text = reserved (256);
        appendSampleLine (text, entry);
        return toString (text);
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
            entries.push_back (SampleEntry::onKey (
                nameStart == 0 ? path
                               : juce::String (juce::CharPointer_UTF8 (bytes.data() + nameStart),
                                               juce::CharPointer_UTF8 (bytes.data() + bytes.size())),
                note));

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

        auto text = reserved (declaration.size() + 256 + body.size() + maxBytesOfLines (entries));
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
                appendGroups (text, entries);
                text.append ("\n");
                text.append (body.substr (groupPosition));
            }

            appendElementEnd (text, rootTag);
        }

        return { toString (text), (int) entries.size() };
    }

    PresetDocument
        buildPresetDocument (const juce::StringArray& sortedPaths, int startNote, const juce::String& templateText)
    {
        return buildPresetDocument (assignNotes (sortedPaths, startNote), templateText);
    }
} // namespace sorvane
