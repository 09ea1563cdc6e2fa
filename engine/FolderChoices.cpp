// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderChoices.h"

#include "files/PresetFileWriter.h"
#include "files/Utf8.h"
#include "preset/PresetDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace sorvane
{
    bool FolderChoices::isEmpty() const
    {
        const auto noSampleChoice = std::all_of (
            sampleChoices.begin(), sampleChoices.end(), [] (const auto& choice) { return choice.second.isEmpty(); });
        return ! mode && ! middleC && ! findMiddleC && ! spread && ! loops && ! findLoops && ! mendLoops && ! checkPitch
               && ! tuneByAudio && ! trimSilence && ! layersByLoudness && ! choke && rootChoices.empty()
               && noSampleChoice;
    }

    namespace
    {
        const std::pair<const char*, MapMode> modeWords[] = { { "names", MapMode::names },
                                                              { "files", MapMode::files },
                                                              { "auto", MapMode::automatic },
                                                              { "pitch", MapMode::pitch },
                                                              { "drums", MapMode::drums } };

        const std::pair<const char*, MiddleC> middleCWords[] = { { "C3", MiddleC::c3 },
                                                                 { "C4", MiddleC::c4 },
                                                                 { "C5", MiddleC::c5 } };

        const std::pair<const char*, StereoSide> sideWords[] = { { "left", StereoSide::left },
                                                                 { "right", StereoSide::right },
                                                                 { "mono", StereoSide::none } };

        template <typename Value, size_t n>
        const char* wordOf (const std::pair<const char*, Value> (&words)[n], Value value)
        {
            for (auto& [word, v] : words)
                if (v == value)
                    return word;

            return "";
        }

        template <typename Value, size_t n>
        std::optional<Value> valueOf (const std::pair<const char*, Value> (&words)[n], std::string_view word)
        {
            for (auto& [w, value] : words)
                if (word == w)
                    return value;

            return {};
        }

        // Whole numbers only, as written: a minus, then up to eighteen digits.
        std::optional<juce::int64> readWhole (std::string_view text)
        {
            const auto negative = ! text.empty() && text.front() == '-';
            const auto digits = text.substr (negative ? 1 : 0);

            if (digits.empty() || digits.size() > 18)
                return {};

            juce::int64 value = 0;

            for (auto c : digits)
            {
                if (c < '0' || c > '9')
                    return {};

                value = value * 10 + (c - '0');
            }

            return negative ? -value : value;
        }

        // A level to a tenth of a dB, as the writer gives it: "-3.5", "2", "0.0".
        std::optional<double> readLevel (std::string_view text)
        {
            const auto point = text.find ('.');
            const auto whole = readWhole (text.substr (0, point));

            if (! whole.has_value() || std::llabs (*whole) > 1000000)
                return {};

            if (point == std::string_view::npos)
                return (double) *whole;

            const auto fraction = text.substr (point + 1);

            if (fraction.size() != 1 || fraction[0] < '0' || fraction[0] > '9')
                return {};

            const auto tenths = (double) (fraction[0] - '0') / 10.0;
            return text.front() == '-' ? (double) *whole - tenths : (double) *whole + tenths;
        }

        void appendQuoted (juce::String& out, const juce::String& name)
        {
            out << '"';

            for (auto p = name.getCharPointer(); ! p.isEmpty();)
            {
                const auto c = p.getAndAdvance();

                if (c == '"' || c == '\\')
                    out << '\\' << juce::String::charToString (c);
                else if (c < 0x20 || c == 0x7f)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    out << juce::String::charToString (c);
            }

            out << '"';
        }

        // A quoted name at the start of text, its escapes undone; the rest of the line after it.
        std::optional<juce::String> readQuoted (std::string_view text, std::string_view& rest)
        {
            if (text.empty() || text.front() != '"')
                return {};

            std::string name;

            for (size_t i = 1; i < text.size(); ++i)
            {
                const auto c = text[i];

                if (c == '"')
                {
                    rest = text.substr (i + 1);
                    return juce::String::fromUTF8 (name.data(), (int) name.size());
                }

                if (c != '\\')
                {
                    name += c;
                    continue;
                }

                if (++i >= text.size())
                    return {};

                if (text[i] == '"' || text[i] == '\\')
                {
                    name += text[i];
                    continue;
                }

                if (text[i] != 'u' || i + 4 >= text.size())
                    return {};

                const auto hex = juce::String (text.data() + i + 1, 4);

                if (! hex.containsOnly ("0123456789abcdefABCDEF"))
                    return {};

                const auto code = hex.getHexValue32();

                if (code >= 0x20 && code != 0x7f)
                    return {}; // only control characters are written so
                name += (char) code;
                i += 4;
            }

            return {};
        }

        /** Reads a choices file line by line, the first line that cannot be read ending it. */
        class ChoicesParser
        {
        public:
            explicit ChoicesParser (std::string_view t) : text (t) {}

            ChoicesReading parse()
            {
                ChoicesReading reading;
                reading.found = true;

                if (text.size() >= 3 && text.substr (0, 3) == "\xef\xbb\xbf")
                    text.remove_prefix (3);

                if (! isValidUtf8 (text.data(), text.size()))
                    return refuse (reading, findFirstInvalidLine(), "not UTF-8 text");

                nextLine(); // an empty file has one empty line

                if (const auto version = readVersion (line); version.value_or (0) < 1 || version > choicesVersion)
                {
                    ChoicesRefusal refusal;
                    refusal.kind =
                        version.has_value() ? ChoicesRefusal::Kind::unknownVersion : ChoicesRefusal::Kind::corrupt;
                    refusal.line = 1;
                    refusal.version = juce::String::fromUTF8 (line.data(), (int) line.size());
                    refusal.reason = "not a Sorvane choices file";
                    reading.refusal = refusal;
                    return reading;
                }

                while (nextLine())
                {
                    const auto trimmed = trim (line);

                    if (trimmed.empty() || trimmed.front() == '#')
                        continue;

                    if (const auto why = readLine (trimmed, reading.choices); why != nullptr)
                        return refuse (reading, lineNumber, why);
                }

                return reading;
            }

        private:
            static std::string_view trim (std::string_view s)
            {
                while (! s.empty() && (s.front() == ' ' || s.front() == '\t'))
                    s.remove_prefix (1);

                while (! s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
                    s.remove_suffix (1);

                return s;
            }

            static std::optional<int> readVersion (std::string_view first)
            {
                first = trim (first);
                const std::string_view magic (choicesMagic);

                if (first.substr (0, magic.size()) != magic || first.size() <= magic.size()
                    || first[magic.size()] != ' ')
                    return {};

                const auto number = readWhole (trim (first.substr (magic.size() + 1)));
                return number.has_value() && *number > 0 && *number < 1000000 ? std::optional<int> ((int) *number)
                                                                              : std::nullopt;
            }

            bool nextLine()
            {
                if (position > text.size() || (position == text.size() && lineNumber > 0))
                    return false;

                const auto end = text.find ('\n', position);
                line = text.substr (position, end == std::string_view::npos ? text.npos : end - position);
                position = end == std::string_view::npos ? text.size() + 1 : end + 1;
                ++lineNumber;
                return true;
            }

            int findFirstInvalidLine() const
            {
                int number = 1;

                for (size_t start = 0; start < text.size();)
                {
                    const auto end = std::min (text.find ('\n', start), text.size());

                    if (! isValidUtf8 (text.data() + start, end - start))
                        return number;

                    start = end + 1;
                    ++number;
                }

                return number;
            }

            static ChoicesReading& refuse (ChoicesReading& reading, int lineNumber, const char* why)
            {
                ChoicesRefusal refusal;
                refusal.kind = ChoicesRefusal::Kind::corrupt;
                refusal.line = lineNumber;
                refusal.reason = why;
                reading.choices = {};
                reading.refusal = refusal;
                return reading;
            }

            // Nothing where the line is read, else why not.
            const char* readLine (std::string_view trimmed, FolderChoices& choices)
            {
                const auto space = trimmed.find (' ');
                const auto key = trimmed.substr (0, space);
                const auto value = space == std::string_view::npos ? std::string_view() : trim (trimmed.substr (space));

                if (key == "sample")
                {
                    std::string_view rest;
                    const auto name = readQuoted (value, rest);

                    if (! name.has_value() || ! trim (rest).empty() || name->isEmpty())
                        return "a sample's name is not quoted as it should be";

                    // Written in name order, each block goes at the end.
                    const auto before = choices.sampleChoices.size();
                    const auto at =
                        choices.sampleChoices.emplace_hint (choices.sampleChoices.end(), *name, SampleChoice {});

                    if (choices.sampleChoices.size() == before)
                        return "a sample named twice";

                    sampleName = *name;
                    sample = &at->second;
                    return nullptr;
                }

                if (sampleName.has_value())
                    return readSampleLine (key, value, choices);

                return readFolderLine (key, value, choices);
            }

            static const char* readSwitch (std::string_view value, std::optional<bool>& to)
            {
                if (value != "on" && value != "off")
                    return "on or off expected";

                to = value == "on";
                return nullptr;
            }

            static const char* readFolderLine (std::string_view key, std::string_view value, FolderChoices& choices)
            {
                if (key == "mode")
                {
                    choices.mode = valueOf (modeWords, value);
                    return choices.mode.has_value() ? nullptr : "an unknown mode";
                }

                if (key == "middle-c")
                {
                    if (value == "auto")
                        return (choices.findMiddleC = true, nullptr);

                    choices.middleC = valueOf (middleCWords, value);
                    return choices.middleC.has_value() ? nullptr : "C3, C4, C5 or auto expected";
                }

                if (key == "spread")
                    return readSwitch (value, choices.spread);
                if (key == "loops")
                    return readSwitch (value, choices.loops);
                if (key == "find-loops")
                    return readSwitch (value, choices.findLoops);
                if (key == "mend-loops")
                    return readSwitch (value, choices.mendLoops);
                if (key == "pitch-check")
                    return readSwitch (value, choices.checkPitch);
                if (key == "pitch-tuning")
                    return readSwitch (value, choices.tuneByAudio);
                if (key == "trim")
                    return readSwitch (value, choices.trimSilence);
                if (key == "choke")
                    return readSwitch (value, choices.choke);
                if (key == "layers")
                {
                    if (value != "names" && value != "loudness")
                        return "names or loudness expected";

                    choices.layersByLoudness = value == "loudness";
                    return nullptr;
                }

                return "an unknown word";
            }

            template <typename Number>
            static const char* readNumber (std::string_view value, std::optional<Number>& to)
            {
                const auto number = readWhole (value);

                if (! number.has_value() || *number < std::numeric_limits<Number>::min()
                    || *number > std::numeric_limits<Number>::max())
                    return "a whole number expected";

                to = (Number) *number;
                return nullptr;
            }

            const char* readSampleLine (std::string_view key, std::string_view value, FolderChoices& choices)
            {
                auto& choice = *sample;

                if (key == "left-out")
                    return value.empty() ? (choice.leftOut = true, nullptr) : "nothing expected after left-out";
                if (key == "root-from")
                {
                    if (value != "audio" && value != "name")
                        return "audio or name expected";

                    choices.rootChoices[*sampleName] = value == "audio" ? RootChoice::heard : RootChoice::given;
                    return nullptr;
                }
                if (key == "side")
                {
                    choice.side = valueOf (sideWords, value);
                    return choice.side.has_value() ? nullptr : "left, right or mono expected";
                }
                if (key == "volume")
                {
                    choice.volumeDecibels = readLevel (value);
                    return choice.volumeDecibels.has_value() ? nullptr : "a level in dB expected";
                }
                if (key == "loop")
                    return readSwitch (value, choice.loopOn);

                const std::pair<const char*, std::optional<int> SampleChoice::*> whole[] = {
                    { "root", &SampleChoice::root },
                    { "layer", &SampleChoice::layer },
                    { "take", &SampleChoice::take },
                    { "low-key", &SampleChoice::loNote },
                    { "high-key", &SampleChoice::hiNote },
                    { "low-velocity", &SampleChoice::loVel },
                    { "high-velocity", &SampleChoice::hiVel },
                    { "tuning", &SampleChoice::tuningCents },
                    { "pan", &SampleChoice::pan }
                };

                for (auto& [word, member] : whole)
                    if (key == word)
                        return readNumber (value, choice.*member);

                const std::pair<const char*, std::optional<juce::int64> SampleChoice::*> frames[] = {
                    { "start", &SampleChoice::start },
                    { "loop-start", &SampleChoice::loopStart },
                    { "loop-end", &SampleChoice::loopEnd }
                };

                for (auto& [word, member] : frames)
                    if (key == word)
                        return readNumber (value, choice.*member);

                return "an unknown word";
            }

            std::string_view text, line;
            size_t position = 0;
            int lineNumber = 0;
            std::optional<juce::String> sampleName;
            SampleChoice* sample = nullptr; ///< the choice of the block being read
        };

        const char* onOff (bool on) { return on ? "on" : "off"; }
    } // namespace

    juce::File getChoicesFile (const juce::File& folder)
    {
        return folder.getChildFile (folder.getFileName() + ".sorvane");
    }

    ChoicesReading parseFolderChoices (const void* bytes, size_t numBytes)
    {
        return ChoicesParser ({ static_cast<const char*> (bytes), numBytes }).parse();
    }

    juce::String formatFolderChoices (const FolderChoices& choices)
    {
        // A file that needs nothing of version 2 stays as version 1 wrote it.
        const auto version = choices.layersByLoudness.has_value() || choices.choke.has_value() ? choicesVersion : 1;
        juce::String text;
        text << choicesMagic << " " << version << "\n";

        if (choices.mode.has_value())
            text << "mode " << wordOf (modeWords, *choices.mode) << "\n";
        if (choices.findMiddleC == true)
            text << "middle-c auto\n";
        else if (choices.middleC.has_value())
            text << "middle-c " << wordOf (middleCWords, *choices.middleC) << "\n";
        if (choices.spread.has_value())
            text << "spread " << onOff (*choices.spread) << "\n";
        if (choices.loops.has_value())
            text << "loops " << onOff (*choices.loops) << "\n";
        if (choices.findLoops.has_value())
            text << "find-loops " << onOff (*choices.findLoops) << "\n";
        if (choices.mendLoops.has_value())
            text << "mend-loops " << onOff (*choices.mendLoops) << "\n";
        if (choices.checkPitch.has_value())
            text << "pitch-check " << onOff (*choices.checkPitch) << "\n";
        if (choices.tuneByAudio.has_value())
            text << "pitch-tuning " << onOff (*choices.tuneByAudio) << "\n";
        if (choices.trimSilence.has_value())
            text << "trim " << onOff (*choices.trimSilence) << "\n";
        if (choices.layersByLoudness.has_value())
            text << "layers " << (*choices.layersByLoudness ? "loudness" : "names") << "\n";
        if (choices.choke.has_value())
            text << "choke " << onOff (*choices.choke) << "\n";

        // Every sample with a choice of either kind, in file name order.
        std::map<juce::String, SampleChoice> samples;

        for (auto& [name, choice] : choices.sampleChoices)
            if (! choice.isEmpty())
                samples[name] = choice;

        for (auto& [name, root] : choices.rootChoices)
            samples[name];

        for (auto& [name, c] : samples)
        {
            text << "\nsample ";
            appendQuoted (text, name);
            text << "\n";

            const auto add = [&text] (const char* key, const juce::String& value)
            { text << "  " << key << (value.isEmpty() ? "" : " ") << value << "\n"; };

            if (c.leftOut)
                add ("left-out", {});
            if (const auto root = choices.rootChoices.find (name); root != choices.rootChoices.end())
                add ("root-from", root->second == RootChoice::heard ? "audio" : "name");
            if (c.root)
                add ("root", juce::String (*c.root));
            if (c.layer)
                add ("layer", juce::String (*c.layer));
            if (c.take)
                add ("take", juce::String (*c.take));
            if (c.side)
                add ("side", wordOf (sideWords, *c.side));
            if (c.loNote)
                add ("low-key", juce::String (*c.loNote));
            if (c.hiNote)
                add ("high-key", juce::String (*c.hiNote));
            if (c.loVel)
                add ("low-velocity", juce::String (*c.loVel));
            if (c.hiVel)
                add ("high-velocity", juce::String (*c.hiVel));
            if (c.tuningCents)
                add ("tuning", juce::String (*c.tuningCents));
            if (c.volumeDecibels && std::isfinite (*c.volumeDecibels))
                add ("volume", formatVolume (*c.volumeDecibels).dropLastCharacters (2));
            if (c.pan)
                add ("pan", juce::String (*c.pan));
            if (c.start)
                add ("start", juce::String (*c.start));
            if (c.loopOn)
                add ("loop", onOff (*c.loopOn));
            if (c.loopStart)
                add ("loop-start", juce::String (*c.loopStart));
            if (c.loopEnd)
                add ("loop-end", juce::String (*c.loopEnd));
        }

        return text;
    }

    ChoicesReading readFolderChoices (const juce::File& folder)
    {
        const auto file = getChoicesFile (folder);
        const auto lookUp = lookUpFile (file);
        ChoicesReading reading;

        if (! lookUp.exists && lookUp.failureReason.isEmpty())
            return reading;

        reading.found = true;
        juce::MemoryBlock bytes;
        ChoicesRefusal unreadable;
        unreadable.kind = ChoicesRefusal::Kind::unreadable;

        // A choices file is small; one larger than this is no choices file of Sorvane's.
        constexpr juce::int64 maxBytes = 64 * 1024 * 1024;

        if (lookUp.failureReason.isNotEmpty())
            unreadable.reason = lookUp.failureReason;
        else if (file.isDirectory())
            unreadable.reason = "Is a directory";
        else if (file.getSize() > maxBytes)
            unreadable.reason = "larger than a choices file can be";
        else if (juce::FileInputStream stream (file); stream.failedToOpen())
            unreadable.reason = stream.getStatus().getErrorMessage();
        else if (stream.readIntoMemoryBlock (bytes, maxBytes + 1); bytes.getSize() > (size_t) maxBytes)
            unreadable.reason = "larger than a choices file can be";
        else
            return parseFolderChoices (bytes.getData(), bytes.getSize());

        reading.refusal = unreadable;
        return reading;
    }

    juce::Result writeFolderChoices (const juce::File& folder, const FolderChoices& choices, bool replaceRefused)
    {
        const auto file = getChoicesFile (folder);

        if (! replaceRefused)
            if (const auto there = readFolderChoices (folder); there.refusal.has_value())
                return juce::Result::fail (file.getFileName() + " is kept as it is, as it could not be read");

        if (choices.isEmpty())
        {
            if (lookUpFile (file).exists && ! file.deleteFile())
                return juce::Result::fail ("could not remove " + file.getFileName());

            return juce::Result::ok();
        }

        const auto text = formatFolderChoices (choices);
        return replaceFileWith (file,
                                [&text] (juce::OutputStream& out)
                                {
                                    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
                                    return juce::Result::ok();
                                });
    }

    MapOptions withFolderChoices (MapOptions options, FolderChoices choices, GivenOptions given)
    {
        if (! given.mode && choices.mode.has_value())
            options.mode = *choices.mode;

        if (! given.middleC)
        {
            if (choices.middleC.has_value())
                options.middleC = *choices.middleC, options.findMiddleC = false;

            if (choices.findMiddleC.has_value())
                options.findMiddleC = *choices.findMiddleC;
        }

        const auto take = [] (bool isGiven, const std::optional<bool>& chosen, bool& option)
        {
            if (! isGiven && chosen.has_value())
                option = *chosen;
        };

        take (given.spread, choices.spread, options.spread);
        take (given.loops, choices.loops, options.loops);
        take (given.findLoops, choices.findLoops, options.findLoops);
        take (given.mendLoops, choices.mendLoops, options.mendLoops);
        take (given.checkPitch, choices.checkPitch, options.checkPitch);
        take (given.tuneByAudio, choices.tuneByAudio, options.tuneByAudio);
        take (given.trimSilence, choices.trimSilence, options.trimSilence);
        take (given.layersByLoudness, choices.layersByLoudness, options.layersByLoudness);
        take (given.choke, choices.choke, options.choke);

        for (auto& [name, root] : choices.rootChoices)
            options.rootChoices[name] = root;

        // Most often the options have no choices of their own: the file's are taken whole.
        if (options.sampleChoices.empty())
            options.sampleChoices = std::move (choices.sampleChoices);
        else
            for (auto& [name, choice] : choices.sampleChoices)
                options.sampleChoices[name] = choice;

        for (auto at = options.sampleChoices.begin(); at != options.sampleChoices.end();)
            at = at->second.isEmpty() ? options.sampleChoices.erase (at) : std::next (at);

        return options;
    }

    FolderMapping
        takeFolderChoices (const juce::File& folder, const MapOptions& options, GivenOptions given, bool useChoices)
    {
        FolderMapping mapping { options, {} };

        if (! useChoices || (options.mode == MapMode::order && given.mode))
            return mapping;

        auto reading = readFolderChoices (folder);

        if (reading.refusal.has_value())
            mapping.notices.push_back (describeRefusal (folder, *reading.refusal));
        else if (reading.found && (options.mode != MapMode::order || reading.choices.mode.has_value()))
            mapping.options = withFolderChoices (options, std::move (reading.choices), given);

        return mapping;
    }

    FolderChoices getFolderChoices (const MapOptions& options, const MapOptions& defaults)
    {
        FolderChoices choices;
        choices.mode = options.mode;

        if (options.findMiddleC != defaults.findMiddleC && options.findMiddleC)
            choices.findMiddleC = true;
        else if (options.middleC != defaults.middleC || options.findMiddleC != defaults.findMiddleC)
            choices.middleC = options.middleC;

        const auto differing = [] (bool value, bool defaultValue)
        { return value != defaultValue ? std::optional<bool> (value) : std::nullopt; };

        choices.spread = differing (options.spread, defaults.spread);
        choices.loops = differing (options.loops, defaults.loops);
        choices.findLoops = differing (options.findLoops, defaults.findLoops);
        choices.mendLoops = differing (options.mendLoops, defaults.mendLoops);
        choices.checkPitch = differing (options.checkPitch, defaults.checkPitch);
        choices.tuneByAudio = differing (options.tuneByAudio, defaults.tuneByAudio);
        choices.trimSilence = differing (options.trimSilence, defaults.trimSilence);
        choices.layersByLoudness = differing (options.layersByLoudness, defaults.layersByLoudness);
        choices.choke = differing (options.choke, defaults.choke);
        choices.rootChoices = options.rootChoices;

        for (auto& [name, choice] : options.sampleChoices)
            if (! choice.isEmpty())
                choices.sampleChoices[name] = choice;

        return choices;
    }

    Diagnostic describeRefusal (const juce::File& folder, const ChoicesRefusal& refusal)
    {
        auto notice = aboutFile (
            Diagnostic::Kind::choicesFileRefused, getChoicesFile (folder).getFileName(), Diagnostic::Severity::notice);
        notice.token = refusal.kind == ChoicesRefusal::Kind::unreadable       ? "unreadable"
                       : refusal.kind == ChoicesRefusal::Kind::unknownVersion ? "version"
                                                                              : "corrupt";
        notice.number = refusal.line;
        notice.reason = refusal.kind == ChoicesRefusal::Kind::unknownVersion ? refusal.version : refusal.reason;
        return notice;
    }
} // namespace sorvane
