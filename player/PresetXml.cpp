// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetXml.h"

#include <cstring>
#include <string>
#include <string_view>

namespace sorvane
{
    namespace
    {
        class Parser
        {
        public:
            Parser (const char* bytes, size_t numBytes, int depth, bool keepTextAsked)
                : text (bytes, numBytes), maxDepth (depth), keepText (keepTextAsked)
            {
            }

            std::unique_ptr<juce::XmlElement> parseDocument (juce::String& error)
            {
                if (text.substr (0, 3) == "\xef\xbb\xbf")
                    position = 3;

                std::unique_ptr<juce::XmlElement> root;

                while (failure.isEmpty())
                {
                    skipSpace();

                    if (position >= text.size())
                        break;

                    if (startsWith ("<?"))
                        skipPast ("?>", "an unterminated processing instruction");
                    else if (startsWith ("<!--"))
                        skipPast ("-->", "an unterminated comment");
                    else if (startsWith ("<!"))
                        fail ("a DOCTYPE or other declaration, which a preset has no use for");
                    else if (text[position] == '<' && root == nullptr)
                        root = parseElement (1);
                    else
                        fail (root == nullptr ? "text before the root element" : "more after the root element");
                }

                if (failure.isEmpty() && root == nullptr)
                    fail ("no root element");

                if (failure.isNotEmpty())
                {
                    error = failure;
                    return {};
                }

                return root;
            }

        private:
            bool startsWith (std::string_view prefix) const { return text.substr (position, prefix.size()) == prefix; }

            void fail (const juce::String& what)
            {
                if (failure.isEmpty())
                    failure = what + " at byte " + juce::String ((juce::int64) position);
            }

            void skipSpace()
            {
                while (position < text.size()
                       && (text[position] == ' ' || text[position] == '\t' || text[position] == '\n'
                           || text[position] == '\r'))
                    ++position;
            }

            void skipPast (std::string_view end, const char* unterminated)
            {
                const auto found = text.find (end, position);

                if (found == std::string_view::npos)
                    return fail (unterminated);

                position = found + end.size();
            }

            static bool isNameStart (char c)
            {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
            }

            static bool isNameBody (char c)
            {
                return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
            }

            juce::String parseName()
            {
                const auto start = position;

                if (position >= text.size() || ! isNameStart (text[position]))
                {
                    fail ("a name expected");
                    return {};
                }

                while (position < text.size() && isNameBody (text[position]))
                    ++position;

                return juce::String (text.data() + start, position - start);
            }

            // An attribute's value with its entities and character references replaced.
            juce::String parseValue()
            {
                if (position >= text.size() || (text[position] != '"' && text[position] != '\''))
                {
                    fail ("a quoted value expected");
                    return {};
                }

                const auto quote = text[position++];
                std::string value;

                while (position < text.size() && text[position] != quote)
                {
                    const auto c = text[position];

                    if (c == '<')
                    {
                        fail ("a '<' in a value");
                        return {};
                    }

                    if (c != '&')
                    {
                        value += c;
                        ++position;
                        continue;
                    }

                    const auto end = text.find (';', position);

                    if (end == std::string_view::npos || end - position > 12)
                    {
                        fail ("an unterminated entity");
                        return {};
                    }

                    const auto entity = text.substr (position + 1, end - position - 1);
                    position = end + 1;

                    if (! appendEntity (entity, value))
                    {
                        fail ("an unknown entity");
                        return {};
                    }
                }

                if (position >= text.size())
                {
                    fail ("an unterminated value");
                    return {};
                }

                ++position;
                return juce::String::fromUTF8 (value.data(), (int) value.size());
            }

            static bool appendEntity (std::string_view entity, std::string& value)
            {
                const std::pair<std::string_view, char> named[] = {
                    { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' }
                };

                for (auto& [name, character] : named)
                    if (entity == name)
                        return (value += character, true);

                if (entity.size() < 2 || entity[0] != '#')
                    return false;

                const auto hex = entity[1] == 'x';
                juce::uint32 code = 0;

                for (auto c : entity.substr (hex ? 2 : 1))
                {
                    const auto digit = c >= '0' && c <= '9'          ? c - '0'
                                       : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                     : -1;

                    if (digit < 0)
                        return false;

                    code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
                }

                if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)
                    || entity.size() == (hex ? 2u : 1u))
                    return false;

                char utf8[8] = {};
                const auto numBytes = juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) code);
                juce::CharPointer_UTF8 (utf8).write ((juce::juce_wchar) code);
                value.append (utf8, numBytes);
                return true;
            }

            std::unique_ptr<juce::XmlElement> parseElement (int depth)
            {
                if (depth > maxDepth)
                {
                    failure = "nested deeper than " + juce::String (maxDepth) + " elements";
                    return {};
                }

                ++position; // '<'
                const auto tagName = parseName();

                if (failure.isNotEmpty())
                    return {};

                auto element = std::make_unique<juce::XmlElement> (tagName);

                for (;;)
                {
                    const auto before = position;
                    skipSpace();

                    if (startsWith ("/>"))
                    {
                        position += 2;
                        return element;
                    }

                    if (startsWith (">"))
                    {
                        ++position;
                        break;
                    }

                    if (position == before)
                    {
                        fail ("a space, '>' or '/>' expected");
                        return {};
                    }

                    const auto name = parseName();
                    skipSpace();

                    if (failure.isNotEmpty() || ! startsWith ("="))
                    {
                        fail ("an '=' expected");
                        return {};
                    }

                    ++position;
                    skipSpace();
                    const auto value = parseValue();

                    if (failure.isNotEmpty())
                        return {};

                    // As the framework's reader, the first of an attribute given twice.
                    if (! element->hasAttribute (name))
                        element->setAttribute (name, value);
                }

                // The content: children, and text, comments, CDATA and instructions passed over.
                while (failure.isEmpty())
                {
                    const auto next = text.find ('<', position);

                    if (next == std::string_view::npos)
                    {
                        fail ("an unterminated <" + element->getTagName() + ">");
                        return {};
                    }

                    if (keepText && next > position)
                        if (! addText (*element, text.substr (position, next - position)))
                            return {};

                    position = next;

                    if (startsWith ("</"))
                    {
                        const auto tagStart = position;
                        position += 2;
                        const auto name = parseName();
                        skipSpace();

                        if (failure.isNotEmpty() || name != element->getTagName() || ! startsWith (">"))
                        {
                            failure.clear();
                            position = tagStart;
                            fail ("a mismatched end tag for <" + element->getTagName() + ">");
                            return {};
                        }

                        ++position;
                        return element;
                    }

                    if (startsWith ("<!--"))
                        skipPast ("-->", "an unterminated comment");
                    else if (startsWith ("<![CDATA["))
                        skipPast ("]]>", "an unterminated CDATA section");
                    else if (startsWith ("<?"))
                        skipPast ("?>", "an unterminated processing instruction");
                    else if (startsWith ("<!"))
                        fail ("a declaration inside an element");
                    else if (auto child = parseElement (depth + 1))
                        element->addChildElement (child.release());
                }

                return {};
            }

            // Text between tags, its entities read, as a text element of its own.
            bool addText (juce::XmlElement& element, std::string_view content)
            {
                std::string value;

                for (size_t i = 0; i < content.size(); ++i)
                {
                    if (content[i] != '&')
                    {
                        value += content[i];
                        continue;
                    }

                    const auto end = content.find (';', i);

                    if (end == std::string_view::npos || ! appendEntity (content.substr (i + 1, end - i - 1), value))
                    {
                        fail ("an unknown entity");
                        return false;
                    }

                    i = end;
                }

                element.addTextElement (juce::String::fromUTF8 (value.data(), (int) value.size()));
                return true;
            }

            std::string_view text;
            size_t position = 0;
            int maxDepth;
            bool keepText;
            juce::String failure;
        };
    } // namespace

    std::unique_ptr<juce::XmlElement>
        parsePresetXml (const char* bytes, size_t numBytes, int maxDepth, juce::String& error, bool keepText)
    {
        return Parser (bytes, numBytes, maxDepth, keepText).parseDocument (error);
    }
} // namespace sorvane
