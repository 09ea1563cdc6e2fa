// SPDX-License-Identifier: GPL-3.0-or-later
#include "SfzFile.h"

#include "files/Utf8.h"

#include <cstring>
#include <string>

namespace sorvane
{
    namespace
    {
        constexpr int maxIncludeDepth = 16, maxIncludes = 1000;

        bool isOpcodeCharacter (juce::juce_wchar c)
        {
            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '$';
        }

        // The text with every #include read in its place and every #define's name replaced by its
        // value from where it is defined on, without comments.
        class Preprocessor
        {
        public:
            explicit Preprocessor (const SfzIncluder& includer, juce::StringArray& problemsFound)
                : include (includer), problems (problemsFound)
            {
            }

            void read (const juce::String& text, int depth)
            {
                juce::StringArray lines;
                lines.addLines (text);
                bool inComment = false;

                for (auto line : lines)
                {
                    if (tooLarge)
                        return;

                    line = removeComments (line, inComment).trim();

                    if (line.startsWith ("#define"))
                        define (line.substring (7).trim());
                    else if (line.startsWith ("#include"))
                        includeFile (line.substring (8).trim(), depth);
                    else if (const auto substituted = substitute (line); ! tooLarge)
                        add (substituted);
                }
            }

            std::string out; // kept as bytes, as a juce::String finds its end again at every append
            size_t outBytes = 0;
            bool tooLarge = false;

        private:
            void add (const juce::String& line)
            {
                if ((outBytes += line.getNumBytesAsUTF8() + 1) > maxSfzTextBytes)
                    return (tooLarge = true), void();

                out += line.toStdString();
                out += '\n';
            }

            // The delimiters are ASCII, which no byte of a longer UTF-8 sequence is, so the bytes
            // are looked at one by one.
            static juce::String removeComments (const juce::String& line, bool& inComment)
            {
                const auto bytes = line.toStdString();
                std::string kept;

                for (size_t i = 0; i < bytes.size(); ++i)
                {
                    const auto next = i + 1 < bytes.size() ? bytes[i + 1] : '\0';

                    if (inComment)
                    {
                        if (bytes[i] == '*' && next == '/')
                            inComment = false, ++i;
                    }
                    else if (bytes[i] == '/' && next == '/')
                    {
                        break;
                    }
                    else if (bytes[i] == '/' && next == '*')
                    {
                        inComment = true, ++i;
                    }
                    else
                    {
                        kept += bytes[i];
                    }
                }

                return juce::String::fromUTF8 (kept.data(), (int) kept.size());
            }

            void define (const juce::String& rest)
            {
                const auto name =
                    rest.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("\t", false, false);
                const auto value = rest.substring (name.length()).trim();

                if (! name.startsWithChar ('$') || name.length() < 2)
                    return problems.add ("#define " + rest + ": a name starts with $"), void();

                if (const auto substituted = substitute (value); ! tooLarge)
                    defines[name.toStdString()] = substituted.toStdString();
            }

            // The longest name that matches wins, so that $A does not take the start of $AB. A
            // line that grows past the text's limit stops the reading.
            juce::String substitute (const juce::String& line)
            {
                if (defines.empty() || ! line.containsChar ('$'))
                    return line;

                const auto bytes = line.toStdString();
                std::string result;

                for (size_t i = 0; i < bytes.size();)
                {
                    auto replaced = false;

                    if (bytes[i] == '$')
                    {
                        auto end = i + 1;

                        while (end < bytes.size() && isNameByte (bytes[end]))
                            ++end;

                        for (auto e = end; e > i + 1 && ! replaced; --e)
                        {
                            if (auto found = defines.find (bytes.substr (i, e - i)); found != defines.end())
                            {
                                if (result.size() + found->second.size() + outBytes > maxSfzTextBytes)
                                    return (tooLarge = true), juce::String();

                                result += found->second;
                                i = e;
                                replaced = true;
                            }
                        }
                    }

                    if (! replaced)
                        result += bytes[i++];
                }

                return juce::String::fromUTF8 (result.data(), (int) result.size());
            }

            static bool isNameByte (char c)
            {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            }

            void includeFile (const juce::String& rest, int depth)
            {
                const auto path = substitute (rest).unquoted();

                if (depth >= maxIncludeDepth || ++numIncludes > maxIncludes)
                    return problems.add ("#include \"" + path + "\": too many includes"), void();

                juce::String error;

                if (const auto text = include (path, error))
                    read (*text, depth + 1);
                else
                    problems.add ("#include \"" + path + "\": " + error);
            }

            const SfzIncluder& include;
            juce::StringArray& problems;
            std::map<std::string, std::string> defines;
            int numIncludes = 0;
        };

        enum class Level
        {
            none,
            control,
            global,
            master,
            group,
            region,
            other
        };

        class Parser
        {
        public:
            explicit Parser (SfzFile& fileRead) : file (fileRead) {}

            void parse (const juce::String& text)
            {
                auto p = text.getCharPointer();

                while (! p.isEmpty())
                {
                    if (p.isWhitespace())
                    {
                        ++p;
                    }
                    else if (*p == '<')
                    {
                        auto end = p;

                        while (! end.isEmpty() && *end != '>' && *end != '\n')
                            ++end;

                        if (*end != '>')
                        {
                            file.problems.add ("an unterminated header");
                            p = end;
                            continue;
                        }

                        startHeader (juce::String (p + 1, end));
                        p = end + 1;
                    }
                    else
                    {
                        p = readOpcode (p);
                    }
                }

                endRegion();
            }

        private:
            // An opcode's value runs to the end of its line, the next header or the next
            // "name=", so that a sample's name may hold spaces.
            juce::String::CharPointerType readOpcode (juce::String::CharPointerType p)
            {
                auto nameEnd = p;

                while (! nameEnd.isEmpty() && isOpcodeCharacter (*nameEnd))
                    ++nameEnd;

                if (nameEnd == p || *nameEnd != '=')
                {
                    auto end = p;

                    while (! end.isEmpty() && ! end.isWhitespace() && *end != '<')
                        ++end;

                    if (end == p)
                        ++end;

                    file.problems.add ("a stray '" + juce::String (p, end) + "'");
                    return end;
                }

                const auto name = juce::String (p, nameEnd);
                auto valueEnd = nameEnd + 1, end = valueEnd;

                while (! end.isEmpty() && *end != '\n' && *end != '<')
                {
                    if (end.isWhitespace())
                    {
                        auto next = end;

                        while (! next.isEmpty() && next.isWhitespace() && *next != '\n')
                            ++next;

                        auto word = next;

                        while (! word.isEmpty() && isOpcodeCharacter (*word))
                            ++word;

                        if (word != next && *word == '=')
                            break;

                        end = next;
                        continue;
                    }

                    valueEnd = ++end;
                }

                add (name, juce::String (nameEnd + 1, valueEnd).trim());
                return end;
            }

            void add (const juce::String& name, const juce::String& value)
            {
                switch (level)
                {
                    case Level::control:
                        control[name] = value;
                        break;
                    case Level::global:
                        global[name] = value;
                        break;
                    case Level::master:
                        master[name] = value;
                        break;
                    case Level::group:
                        group[name] = value;
                        break;
                    case Level::region:
                        region[name] = value;
                        break;
                    case Level::none:
                        file.problems.add ("'" + name + "' before any header");
                        break;
                    case Level::other:
                        ++file.headersLeftOut[otherHeader];
                        break;
                }
            }

            void startHeader (const juce::String& name)
            {
                endRegion();

                if (name == "control")
                {
                    level = Level::control;
                    control.clear();
                }
                else if (name == "global")
                {
                    level = Level::global;
                    global.clear(), master.clear(), group.clear();
                }
                else if (name == "master")
                {
                    level = Level::master;
                    master.clear(), group.clear();
                }
                else if (name == "group")
                {
                    level = Level::group;
                    group.clear();
                }
                else if (name == "region")
                {
                    level = Level::region;
                    region.clear();
                }
                else
                {
                    level = Level::other;
                    otherHeader = "<" + name + ">";
                    file.headersLeftOut[otherHeader] += 0;
                }
            }

            void endRegion()
            {
                if (level != Level::region)
                    return;

                auto opcodes = control;

                for (auto* inherited : { &global, &master, &group, &region })
                {
                    // A key sets the keys and the root at once, over those a header above set.
                    if (inherited->count ("key") != 0)
                        for (auto* name : { "lokey", "hikey", "pitch_keycenter" })
                            opcodes.erase (name);

                    for (auto& [name, value] : *inherited)
                        opcodes[name] = value;
                }

                if (file.regions.size() < maxSfzRegions)
                    file.regions.push_back (std::move (opcodes));
                else
                    tooManyRegions = true;

                level = Level::none;
            }

        public:
            bool tooManyRegions = false;

        private:
            SfzFile& file;
            Level level = Level::none;
            SfzOpcodes control, global, master, group, region;
            juce::String otherHeader;
        };
    } // namespace

    juce::String decodeSfzText (const void* bytes, size_t numBytes)
    {
        const auto* text = static_cast<const char*> (bytes);

        if (numBytes >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
            text += 3, numBytes -= 3;

        if (isValidUtf8 (text, numBytes))
            return juce::String::fromUTF8 (text, (int) numBytes);

        juce::String latin1;
        latin1.preallocateBytes (numBytes * 2);

        for (size_t i = 0; i < numBytes; ++i)
            latin1 += juce::String::charToString ((juce::juce_wchar) (unsigned char) text[i]);

        return latin1;
    }

    SfzFile readSfzText (const juce::String& text, const SfzIncluder& include)
    {
        SfzFile file;
        Preprocessor preprocessor (include, file.problems);
        preprocessor.read (text, 0);

        if (preprocessor.tooLarge)
        {
            file.problems.clear();
            file.tooLarge = "its #define and #include values make more than "
                            + juce::String ((int) (maxSfzTextBytes / (1024 * 1024))) + " MB of text";
            return file;
        }

        file.textBytes = preprocessor.outBytes;
        Parser parser (file);
        parser.parse (juce::String::fromUTF8 (preprocessor.out.data(), (int) preprocessor.out.size()));

        if (parser.tooManyRegions)
        {
            file = {};
            file.tooLarge = "more than " + juce::String ((int) maxSfzRegions) + " regions";
        }

        return file;
    }
} // namespace sorvane
