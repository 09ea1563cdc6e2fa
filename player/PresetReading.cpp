// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetReading.h"
#include "ControlValues.h"
#include "PresetXml.h"

#include "files/Utf8.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace sorvane
{
    namespace
    {
        // The attributes that <group> and <groups> may give their samples, the nearest winning.
        const char* const inheritedAttributes[] = { "attack",
                                                    "decay",
                                                    "sustain",
                                                    "release",
                                                    "ampEnvEnabled",
                                                    "pan",
                                                    "ampVelTrack",
                                                    "pitchKeyTrack",
                                                    "seqMode",
                                                    "seqLength",
                                                    "seqPosition",
                                                    "tags",
                                                    "silencedByTags",
                                                    "silencingMode",
                                                    "trigger",
                                                    "releaseTriggerDecay",
                                                    "loopStart",
                                                    "loopEnd",
                                                    "loopEnabled",
                                                    "loopCrossfade",
                                                    "loopCrossfadeMode",
                                                    "loNote",
                                                    "hiNote",
                                                    "loVel",
                                                    "hiVel" };

        // What an element may give beside those, played or (a name, the playback engine asked for)
        // making no difference to what is heard.
        const char* const groupsAttributes[] = { "volume", "globalTuning", "playbackMode" };
        const char* const groupAttributes[] = { "enabled", "volume", "groupTuning", "name", "playbackMode" };
        const char* const sampleAttributes[] = {
            "path", "rootNote", "start", "end", "tuning", "volume", "playbackMode"
        };

        template <size_t n>
        bool contains (const char* const (&names)[n], const juce::String& name)
        {
            for (auto* known : names)
                if (name == known)
                    return true;

            return false;
        }

        std::optional<double> parseNumber (const juce::String& text)
        {
            const auto trimmed = text.trim();
            const auto bytes = trimmed.toStdString();

            if (bytes.empty() || bytes.size() > 64)
                return {};

            char* end = nullptr;
            const auto value = std::strtod (bytes.c_str(), &end);

            if (end != bytes.c_str() + bytes.size() || ! std::isfinite (value))
                return {};

            return value;
        }

        /** The attributes a zone sees, nearest first, and the findings about them. */
        class ZoneAttributes
        {
        public:
            ZoneAttributes (const juce::XmlElement& s,
                            const juce::XmlElement& g,
                            const juce::XmlElement& all,
                            juce::String zoneName,
                            juce::StringArray& f)
                : sample (s), group (g), groups (all), name (std::move (zoneName)), findings (f)
            {
            }

            const juce::String* find (const char* attribute) const
            {
                for (auto* element : { &sample, &group, &groups })
                    if (element->hasAttribute (attribute))
                        return &element->getStringAttribute (attribute);

                return nullptr;
            }

            const juce::String* findOnSample (const char* attribute) const
            {
                return sample.hasAttribute (attribute) ? &sample.getStringAttribute (attribute) : nullptr;
            }

            void refuse (const char* attribute, const juce::String& value, const juce::String& expected) const
            {
                findings.add (name + ": " + attribute + "=\"" + value.substring (0, 40) + "\" is not " + expected);
            }

            std::optional<double> number (const juce::String* value, const char* attribute, double lo, double hi) const
            {
                if (value == nullptr)
                    return {};

                const auto parsed = parseNumber (*value);

                if (! parsed.has_value() || *parsed < lo || *parsed > hi)
                {
                    refuse (attribute,
                            *value,
                            "a number from " + juce::String (lo) + " to " + juce::String (hi) + ", so it is left out");
                    return {};
                }

                return parsed;
            }

            std::optional<double> number (const char* attribute, double lo, double hi) const
            {
                return number (find (attribute), attribute, lo, hi);
            }

            std::optional<juce::int64> whole (const juce::String* value, const char* attribute, double hi) const
            {
                if (value == nullptr)
                    return {};

                const auto parsed = parseNumber (*value);

                if (! parsed.has_value() || *parsed < 0 || *parsed > hi || std::floor (*parsed) != *parsed)
                {
                    refuse (attribute,
                            *value,
                            "a whole number from 0 to " + juce::String ((juce::int64) hi) + ", so it is left out");
                    return {};
                }

                return (juce::int64) *parsed;
            }

            std::optional<juce::int64> whole (const char* attribute, double hi) const
            {
                return whole (find (attribute), attribute, hi);
            }

            std::optional<bool> boolean (const char* attribute) const
            {
                const auto* value = find (attribute);

                if (value == nullptr)
                    return {};

                const auto text = value->trim().toLowerCase();

                if (text == "true" || text == "1")
                    return true;

                if (text == "false" || text == "0")
                    return false;

                refuse (attribute, *value, "true or false, so it is left out");
                return {};
            }

            // A volume as linear gain, or in decibels with "dB" after it.
            std::optional<double> gain (const juce::XmlElement& element) const
            {
                if (! element.hasAttribute ("volume"))
                    return {};

                const auto& text = element.getStringAttribute ("volume");
                const auto trimmed = text.trim();

                if (trimmed.endsWithIgnoreCase ("db"))
                {
                    if (const auto db = parseNumber (trimmed.dropLastCharacters (2)); db.has_value() && *db <= 24.0)
                        return *db < -144.0 ? 0.0 : std::pow (10.0, *db / 20.0);
                }
                else if (const auto linear = parseNumber (trimmed); linear.has_value() && *linear >= 0 && *linear <= 16)
                {
                    return *linear;
                }

                refuse ("volume", text, "a gain from 0 to 16 or a level up to 24dB, so it is left out");
                return {};
            }

            const juce::XmlElement &sample, &group, &groups;
            juce::String name;
            juce::StringArray& findings;
        };

        juce::StringArray readTags (const juce::String& text)
        {
            juce::StringArray tags;
            tags.addTokens (text, ",", "");
            tags.trim();
            tags.removeEmptyStrings();
            return tags;
        }

        SequenceMode readSequenceMode (const ZoneAttributes& attributes, bool& given)
        {
            const auto* value = attributes.find ("seqMode");
            given = value != nullptr;

            if (value == nullptr)
                return SequenceMode::always;

            const std::pair<const char*, SequenceMode> modes[] = { { "always", SequenceMode::always },
                                                                   { "round_robin", SequenceMode::roundRobin },
                                                                   { "random", SequenceMode::random },
                                                                   { "true_random", SequenceMode::trueRandom } };

            for (auto& [name, mode] : modes)
                if (value->trim() == name)
                    return mode;

            attributes.refuse ("seqMode", *value, "always, round_robin, random or true_random, so it plays always");
            given = false;
            return SequenceMode::always;
        }

        // Where a path leads, with "\" read as Windows reads it.
        void resolvePath (PresetZone& zone, const juce::File& folder)
        {
            zone.backslashes = zone.path.containsChar ('\\');
            const auto relative = zone.path.replaceCharacter ('\\', '/');
            zone.file = folder.getChildFile (relative);
            zone.outsideFolder = juce::File::isAbsolutePath (relative) || ! zone.file.isAChildOf (folder);
        }

        class Reader
        {
        public:
            Reader (const juce::File& presetFolder, PresetReading& r, juce::StringArray unapplied)
                : folder (presetFolder), reading (r), unappliedControls (std::move (unapplied))
            {
            }

            void read (const juce::XmlElement& root)
            {
                for (auto* child : root.getChildIterator())
                {
                    const auto tag = child->getTagName();

                    if (tag == "groups")
                    {
                        if (groupsSeen++ == 0)
                            readGroups (*child);
                        else
                            reading.notices.add ("a second <groups> element, which is not played");
                    }
                    else if (tag == "effects")
                    {
                        reading.numInstrumentEffects = child->getNumChildElements();
                        noteEffects (*child, reading.instrumentLowPasses, "the instrument's effects");
                    }
                    else if (tag == "ui")
                    {
                        readBindings (*child, tag);

                        if (! unappliedControls.isEmpty())
                            reading.notices.add ("the UI's controls, whose values are not applied: "
                                                 + unappliedControls.joinIntoString (", "));
                    }
                    else
                    {
                        readBindings (*child, tag);
                        reading.notices.add ("<" + tag + ">, which is not played");
                    }
                }

                for (auto& [what, count] : unplayedAttributes)
                    reading.notices.add (what + (count > 1 ? " (" + juce::String (count) + " times)" : juce::String()));
            }

        private:
            // The low-pass effects are played, each in its place at the level it sits; the others named.
            void noteEffects (const juce::XmlElement& effects,
                              std::vector<LowPassEffect>& lowPasses,
                              const juce::String& owner)
            {
                juce::StringArray types;

                for (auto* effect : effects.getChildIterator())
                {
                    const auto type = effect->getStringAttribute ("type", effect->getTagName());

                    if (effect->hasTagName ("effect")
                        && (type == "lowpass" || type == "lowpass_4pl" || type == "lowpass_1pl"))
                        lowPasses.push_back (readLowPass (*effect, type, owner));
                    else
                        types.add (type);
                }

                if (! types.isEmpty())
                    reading.notices.add ("effects: " + types.joinIntoString (", "));
            }

            LowPassEffect
                readLowPass (const juce::XmlElement& effect, const juce::String& type, const juce::String& owner)
            {
                LowPassEffect lowPass;
                lowPass.singlePole = type == "lowpass_1pl";

                // The format's ranges: a cutoff up to 22 kHz, a resonance (the Q) up to 5.
                const auto number = [&] (const char* name, double lo, double hi, double& value)
                {
                    if (! effect.hasAttribute (name))
                        return;

                    const auto& text = effect.getStringAttribute (name);
                    const auto parsed = parseNumber (text);

                    if (parsed.has_value() && *parsed >= lo && *parsed <= hi)
                        value = *parsed;
                    else
                        reading.findings.add (owner + ": " + type + " " + name + "=\"" + text.substring (0, 40)
                                              + "\" is not a number from " + juce::String (lo) + " to "
                                              + juce::String (hi) + ", so it is " + juce::String (value));
                };

                number ("frequency", 0, 22000, lowPass.frequency);

                if (! lowPass.singlePole)
                    number ("resonance", 0, 5, lowPass.resonance);

                return lowPass;
            }

            void readBindings (const juce::XmlElement& element, const juce::String& owner)
            {
                for (auto* child : element.getChildIterator())
                {
                    if (child->hasTagName ("binding"))
                    {
                        PresetBinding binding;
                        binding.control = owner;
                        binding.type = child->getStringAttribute ("type");
                        binding.level = child->getStringAttribute ("level");
                        binding.parameter = child->getStringAttribute ("parameter");

                        const auto index = [child] (const char* name) -> std::optional<int>
                        {
                            if (! child->hasAttribute (name))
                                return {};

                            const auto value = parseNumber (child->getStringAttribute (name));
                            return value.has_value() && *value >= 0 && *value < 1e6 ? std::optional<int> ((int) *value)
                                                                                    : std::optional<int> (-1);
                        };

                        binding.position = index ("position");
                        binding.groupIndex = index ("groupIndex");
                        reading.bindings.push_back (binding);
                    }
                    else
                    {
                        readBindings (*child,
                                      child->getStringAttribute (
                                          "label", child->getStringAttribute ("name", child->getTagName())));
                    }
                }
            }

            void noteAttributes (const juce::XmlElement& element,
                                 const juce::String& tag,
                                 bool (*known) (const juce::String&))
            {
                for (int i = 0; i < element.getNumAttributes(); ++i)
                {
                    const auto name = element.getAttributeName (i);

                    if (! known (name) && ! contains (inheritedAttributes, name))
                        ++unplayedAttributes[name + " on <" + tag + ">, which is not played"];
                }
            }

            void readGroups (const juce::XmlElement& groups)
            {
                noteAttributes (
                    groups, "groups", [] (const juce::String& n) { return contains (groupsAttributes, n); });

                for (auto* group : groups.getChildIterator())
                {
                    if (! group->hasTagName ("group"))
                    {
                        reading.notices.add ("<" + group->getTagName() + "> in <groups>, which is not played");
                        continue;
                    }

                    noteAttributes (
                        *group, "group", [] (const juce::String& n) { return contains (groupAttributes, n); });
                    const auto groupIndex = (int) reading.groups.size();
                    PresetGroup facts;
                    facts.enabled = group->getStringAttribute ("enabled", "true").trim().toLowerCase() != "false";

                    for (auto* child : group->getChildIterator())
                    {
                        if (child->hasTagName ("sample"))
                            readSample (*child, *group, groups, groupIndex);
                        else if (child->hasTagName ("effects"))
                            (facts.numEffects = child->getNumChildElements(),
                             noteEffects (*child, facts.lowPasses, "group " + juce::String (groupIndex + 1)));
                        else
                            ++unplayedAttributes["<" + child->getTagName() + "> in <group>, which is not played"];
                    }

                    reading.groups.push_back (facts);
                }
            }

            void readSample (const juce::XmlElement& sample,
                             const juce::XmlElement& group,
                             const juce::XmlElement& groups,
                             int groupIndex)
            {
                if (numSamples++ >= maxPresetZones)
                {
                    if (numSamples == maxPresetZones + 1)
                        reading.findings.add ("more than " + juce::String (maxPresetZones)
                                              + " samples: the rest are left out");
                    return;
                }

                noteAttributes (
                    sample, "sample", [] (const juce::String& n) { return contains (sampleAttributes, n); });

                PresetZone zone;
                zone.index = numSamples - 1;
                zone.group = groupIndex;
                zone.path = sample.getStringAttribute ("path");
                const ZoneAttributes a (sample,
                                        group,
                                        groups,
                                        "sample " + juce::String (zone.index + 1) + " (" + zone.path + ")",
                                        reading.findings);

                if (zone.path.trim().isEmpty())
                {
                    reading.findings.add (a.name + ": no path, so it is left out");
                    return;
                }

                resolvePath (zone, folder);

                const auto note = [&a] (const char* name, int fallback)
                { return (int) a.whole (name, 127).value_or (fallback); };

                if (a.findOnSample ("rootNote") == nullptr)
                    reading.findings.add (a.name + ": no rootNote, so it sounds at its own pitch on note 60");

                zone.rootNote = (int) a.whole (a.findOnSample ("rootNote"), "rootNote", 127).value_or (60);
                zone.loNote = note ("loNote", 0);
                zone.hiNote = note ("hiNote", 127);
                zone.loVel = note ("loVel", 0);
                zone.hiVel = note ("hiVel", 127);

                zone.tuning =
                    a.number (a.findOnSample ("tuning"), "tuning", -96, 96).value_or (0.0)
                    + a.number (group.hasAttribute ("groupTuning") ? &group.getStringAttribute ("groupTuning")
                                                                   : nullptr,
                                "groupTuning",
                                -96,
                                96)
                          .value_or (0.0)
                    + a.number (groups.hasAttribute ("globalTuning") ? &groups.getStringAttribute ("globalTuning")
                                                                     : nullptr,
                                "globalTuning",
                                -96,
                                96)
                          .value_or (0.0);
                zone.pitchKeyTrack = a.number ("pitchKeyTrack", 0, 1).value_or (1.0);
                zone.gain =
                    a.gain (sample).value_or (1.0) * a.gain (group).value_or (1.0) * a.gain (groups).value_or (1.0);
                zone.pan = a.number ("pan", -100, 100).value_or (0.0);
                zone.ampVelTrack = a.number ("ampVelTrack", 0, 1).value_or (1.0);

                constexpr double maxFrame = 1099511627776.0; // 2^40
                zone.start = a.whole (a.findOnSample ("start"), "start", maxFrame);
                zone.end = a.whole (a.findOnSample ("end"), "end", maxFrame);
                zone.loopStart = a.whole ("loopStart", maxFrame);
                zone.loopEnd = a.whole ("loopEnd", maxFrame);
                zone.loopEnabled = a.boolean ("loopEnabled");
                zone.loopCrossfade = a.whole ("loopCrossfade", maxFrame).value_or (0);

                if (const auto* mode = a.find ("loopCrossfadeMode"))
                {
                    zone.linearCrossfade = mode->trim() == "linear";

                    if (! zone.linearCrossfade && mode->trim() != "equal_power")
                        a.refuse ("loopCrossfadeMode", *mode, "linear or equal_power, so it is equal_power");
                }

                constexpr double maxSeconds = 600.0;
                zone.envelope.attack = a.number ("attack", 0, maxSeconds).value_or (zone.envelope.attack);
                zone.envelope.decay = a.number ("decay", 0, maxSeconds).value_or (zone.envelope.decay);
                zone.envelope.sustain = a.number ("sustain", 0, 1).value_or (zone.envelope.sustain);
                zone.envelope.release = a.number ("release", 0, maxSeconds).value_or (zone.envelope.release);
                zone.envelope.enabled = a.boolean ("ampEnvEnabled").value_or (true);

                zone.seqMode = readSequenceMode (a, zone.seqModeGiven);

                if (const auto position = a.whole ("seqPosition", 4096); position.has_value())
                {
                    if (*position >= 1)
                        zone.seqPosition = (int) *position;
                    else
                        a.refuse ("seqPosition", *a.find ("seqPosition"), "1 or more, so it is 1");
                }

                zone.seqLength = (int) a.whole ("seqLength", 4096).value_or (0);

                for (auto* element : { &groups, &group, &sample })
                    zone.tags.addArray (readTags (element->getStringAttribute ("tags")));

                zone.tags.removeDuplicates (false);

                if (const auto* silenced = a.find ("silencedByTags"))
                    zone.silencedByTags = readTags (*silenced);

                if (const auto* mode = a.find ("silencingMode"))
                    zone.fastSilencing = mode->trim() != "normal";

                readTrigger (zone, a);
                reading.zones.push_back (std::move (zone));
            }

            void readTrigger (PresetZone& zone, const ZoneAttributes& a)
            {
                if (const auto* trigger = a.find ("trigger"))
                {
                    const auto value = trigger->trim();
                    zone.releaseTrigger = value == "release";

                    if (value == "first" || value == "legato" || value == "continuous")
                        ++unplayedAttributes["trigger=\"" + value + "\", which plays as trigger=\"attack\""];
                    else if (value != "attack" && value != "release")
                        a.refuse ("trigger", *trigger, "attack, release, first, legato or continuous, so it is attack");
                }

                if (const auto* decay = a.find ("releaseTriggerDecay"))
                {
                    const auto text = decay->trim();

                    if (text.endsWithIgnoreCase ("db"))
                    {
                        if (const auto db = parseNumber (text.dropLastCharacters (2));
                            db.has_value() && std::abs (*db) <= 144)
                            zone.releaseTriggerDecayDb = std::abs (*db);
                        else
                            a.refuse ("releaseTriggerDecay", *decay, "a level in dB a second, so it is left out");
                    }
                    else if (const auto factor = parseNumber (text); factor.has_value() && *factor >= 0 && *factor <= 1)
                    {
                        // A linear factor a second: 0 for none, as the format's default.
                        zone.releaseTriggerDecayDb = *factor > 0 ? -20.0 * std::log10 (*factor) : 0.0;
                    }
                    else
                    {
                        a.refuse (
                            "releaseTriggerDecay", *decay, "a factor from 0 to 1 or a level in dB, so it is left out");
                    }
                }
            }

            const juce::File& folder;
            PresetReading& reading;
            const juce::StringArray unappliedControls;
            int groupsSeen = 0, numSamples = 0;
            std::map<juce::String, int> unplayedAttributes;
        };
    } // namespace

    PresetReading readPreset (const juce::String& text, const juce::File& folder)
    {
        PresetReading reading;
        reading.folder = folder;

        // The bytes are checked up to the terminator without decoding them, as a character cut
        // short at the end would be decoded past it.
        const auto* bytes = text.toRawUTF8();
        const auto numBytes = std::strlen (bytes);

        if ((juce::int64) numBytes > maxPresetBytes)
            return (reading.error = "larger than " + juce::String (maxPresetBytes / (1024 * 1024)) + " MB", reading);

        if (! isValidUtf8 (bytes, numBytes))
            return (reading.error = "not UTF-8 text", reading);

        juce::String error;
        const auto root = parsePresetXml (bytes, numBytes, maxPresetDepth, error);

        if (root == nullptr)
            return (reading.error = error.startsWith ("nested") ? error : "not XML: " + error, reading);

        if (! root->hasTagName ("DecentSampler"))
            return (reading.error = "its root element is <" + root->getTagName() + ">, not <DecentSampler>", reading);

        reading.readable = true;
        // The controls' values are set on the elements they are bound to before the zones are read.
        auto unapplied = applyControlValues (*root);
        Reader (folder, reading, std::move (unapplied)).read (*root);
        return reading;
    }

    PresetReading readPresetFile (const juce::File& presetFile)
    {
        PresetReading reading;

        if (presetFile.getSize() > maxPresetBytes)
            return (reading.error = "larger than " + juce::String (maxPresetBytes / (1024 * 1024)) + " MB", reading);

        juce::FileInputStream stream (presetFile);

        if (! stream.openedOk())
            return (reading.error = "cannot read it: " + stream.getStatus().getErrorMessage(), reading);

        juce::MemoryBlock bytes;
        stream.readIntoMemoryBlock (bytes);
        auto* start = static_cast<const char*> (bytes.getData());
        auto numBytes = bytes.getSize();

        // A byte-order mark is no part of the text.
        if (numBytes >= 3 && std::memcmp (start, "\xef\xbb\xbf", 3) == 0)
            start += 3, numBytes -= 3;

        if (! isValidUtf8 (start, numBytes) || std::memchr (start, 0, numBytes) != nullptr)
            return (reading.error = "not UTF-8 text", reading);

        return readPreset (juce::String::fromUTF8 (start, (int) numBytes), presetFile.getParentDirectory());
    }
} // namespace sorvane
