// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrumName.h"

#include <algorithm>
#include <set>
#include <vector>

namespace sorvane
{
    namespace
    {
        bool isSeparator (juce::juce_wchar c) noexcept
        {
            return c == ' ' || c == '_' || c == '-' || c == '.' || c == '(' || c == ')' || c == '[' || c == ']'
                   || c == ',';
        }

        bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

        struct Word
        {
            juce::String text; // lower case
            juce::String token; // as written
            bool digits = false;
            bool glued = false; // digits written onto the word before them ("HH2"), naming a variant
        };

        // Words that kits write together ("hhclosed", "floortom", "semiopen"), taken apart where a
        // word is made of them alone, a letter at either end allowed ("jsnare").
        const char* const vocabulary[] = { "hihat", "hat",   "hh",    "closed", "close", "open",  "semi",  "half",
                                           "pedal", "foot",  "floor", "tom",    "rack",  "snare", "kick",  "bass",
                                           "drum",  "crash", "ride",  "cup",    "bell",  "rim",   "shot",  "stick",
                                           "side",  "clap",  "china", "splash", "cow",   "conga", "bongo", "low",
                                           "mid",   "high",  "hi",    "lo",     "bow",   "click", "off",   "cymbal" };

        std::vector<juce::String> segment (const juce::String& word)
        {
            // Words the reading knows whole.
            static const std::set<juce::String> whole { "chh",      "ohh",        "hhc",       "hho",       "hhp",
                                                        "cowbell",  "tambourine", "sidestick", "rimshot",   "handclap",
                                                        "bassdrum", "kickdrum",   "floortom",  "hitom",     "lotom",
                                                        "midtom",   "racktom",    "ridebell",  "woodblock", "hihat",
                                                        "hit",      "hits" };

            if (whole.count (word) > 0)
                return { word };

            const auto length = word.length();

            // best[i]: the fewest pieces that make up the first i letters, or -1.
            std::vector<int> best ((size_t) length + 1, -1), from ((size_t) length + 1, 0);
            best[0] = 0;

            for (int end = 1; end <= length; ++end)
            {
                for (int start = 0; start < end; ++start)
                {
                    if (best[(size_t) start] < 0)
                        continue;

                    const auto piece = word.substring (start, end);
                    const auto known = std::any_of (std::begin (vocabulary),
                                                    std::end (vocabulary),
                                                    [&piece] (const char* v) { return piece == v; });
                    const auto letterAtAnEnd = piece.length() == 1 && (start == 0 || end == length);

                    if ((known || letterAtAnEnd)
                        && (best[(size_t) end] < 0 || best[(size_t) start] + 1 < best[(size_t) end]))
                    {
                        best[(size_t) end] = best[(size_t) start] + 1;
                        from[(size_t) end] = start;
                    }
                }
            }

            std::vector<juce::String> pieces;

            if (best[(size_t) length] < 2)
                return { word };

            for (int end = length; end > 0; end = from[(size_t) end])
                pieces.insert (pieces.begin(), word.substring (from[(size_t) end], end));

            // Of letters alone ("bd") it is a word of its own.
            const auto numLetters =
                std::count_if (pieces.begin(), pieces.end(), [] (const juce::String& p) { return p.length() == 1; });

            if (numLetters > 1 || numLetters == (std::ptrdiff_t) pieces.size())
                return { word };

            return pieces;
        }

        std::vector<Word> splitIntoWords (const juce::String& stem)
        {
            std::vector<Word> words;
            juce::String current;

            bool glued = false;

            const auto flush = [&words, &current, &glued]
            {
                if (current.isNotEmpty())
                    words.push_back (
                        { current.toLowerCase(), current, isDigit (current[0]), glued && isDigit (current[0]) });

                current.clear();
                glued = false;
            };

            for (int i = 0; i < stem.length(); ++i)
            {
                const auto c = stem[i];

                if (isSeparator (c))
                {
                    flush();
                    continue;
                }

                if (current.isNotEmpty())
                {
                    const auto last = current.getLastCharacter();
                    const auto caseTurn =
                        juce::CharacterFunctions::isLowerCase (last) && juce::CharacterFunctions::isUpperCase (c);
                    const auto digitTurn = isDigit (last) != isDigit (c);

                    if (caseTurn || digitTurn)
                    {
                        flush();
                        glued = digitTurn;
                    }
                }

                current += c;
            }

            flush();

            std::vector<Word> taken;

            for (auto& word : words)
            {
                if (word.digits)
                {
                    taken.push_back (word);
                    continue;
                }

                for (auto& piece : segment (word.text))
                    taken.push_back ({ piece, piece, false, false });
            }

            return taken;
        }

        // Words the name's other reading takes: layers, takes and sides.
        bool isLeftToTheName (const juce::String& word)
        {
            static const std::set<juce::String> words {
                "softest", "soft", "medium", "med", "hard", "hardest", "ppp", "pp",  "p",    "mp",   "mf",
                "f",       "ff",   "fff",    "l",   "r",    "rr",      "v",   "vel", "left", "right"
            };
            return words.count (word) > 0;
        }

        struct Kind
        {
            std::initializer_list<const char*> words;
            int key;
            int secondKey = 0;
        };

        // The General MIDI percussion keys by the words and abbreviations kits use, the ones that
        // take a qualifier (open or closed, high or low) apart.
        const Kind kinds[] = {
            { { "kick", "kik", "bd", "bassdrum", "kickdrum", "kck" }, 36, 35 },
            { { "sidestick", "rim", "rimshot", "rs", "sr", "stick", "xstick" }, 37 },
            { { "snare", "sd", "sn", "snr" }, 38, 40 },
            { { "clap", "handclap", "clp", "cp" }, 39 },
            { { "crash", "cc", "cr", "crsh", "cy", "cym", "cymbal" }, 49, 57 },
            { { "ride", "rd", "rc", "rde" }, 51, 59 },
            { { "china", "chn", "chinese" }, 52 },
            { { "bell", "ridebell" }, 53 },
            { { "tambourine", "tamb", "tambo", "tam", "tmb" }, 54 },
            { { "splash", "spl", "splsh" }, 55 },
            { { "cowbell", "cb", "cow" }, 56 },
            { { "vibraslap", "vibra" }, 58 },
            { { "cabasa", "cab" }, 69 },
            { { "shaker", "maracas", "maraca", "shk", "ma" }, 70 },
            { { "claves", "clave", "cl" }, 75 },
        };

        bool has (const std::vector<Word>& words, std::initializer_list<const char*> wanted)
        {
            return std::any_of (
                words.begin(),
                words.end(),
                [&wanted] (const Word& w)
                { return std::any_of (wanted.begin(), wanted.end(), [&w] (const char* x) { return w.text == x; }); });
        }

        bool hasPair (const std::vector<Word>& words, const char* first, const char* second)
        {
            for (size_t i = 0; i + 1 < words.size(); ++i)
                if (words[i].text == first && words[i + 1].text == second)
                    return true;

            return false;
        }

        // A pair of keys told apart by high and low (or short and long, mute and open) words.
        int highOrLow (const std::vector<Word>& words, int high, int low)
        {
            return has (words, { "low", "lo", "long", "open", "op" }) ? low : high;
        }

        // The drums that come in a high and a low one, or a mute and an open one.
        std::optional<int> findPairedDrum (const std::vector<Word>& words)
        {
            if (has (words, { "bongo", "bongos", "bgo" }))
                return highOrLow (words, 60, 61);

            if (has (words, { "conga", "congas", "cga", "tumba" }))
                return has (words, { "mute", "muted", "slap" }) ? 62 : has (words, { "low", "lo", "tumba" }) ? 64 : 63;

            // A djembe's slap, tone and bass are nearest a conga's mute, open and low strokes.
            if (has (words, { "djembe", "djembes", "jembe" }))
                return has (words, { "slap", "mute", "muted" }) ? 62 : has (words, { "bass", "low", "lo" }) ? 64 : 63;

            if (has (words, { "hc" }))
                return 63;

            if (has (words, { "mc" }))
                return 62;

            if (has (words, { "lc" }))
                return 64;

            if (has (words, { "timbale", "timbales", "timb", "tim" }))
                return highOrLow (words, 65, 66);

            if (has (words, { "agogo", "agg" }))
                return highOrLow (words, 67, 68);

            if (has (words, { "whistle", "whis" }))
                return highOrLow (words, 71, 72);

            if (has (words, { "guiro", "gui" }))
                return highOrLow (words, 73, 74);

            if (has (words, { "woodblock", "block", "wb" }) || hasPair (words, "wood", "block"))
                return highOrLow (words, 76, 77);

            if (has (words, { "cuica", "cui" }))
                return has (words, { "open", "op" }) ? 79 : 78;

            if (has (words, { "triangle", "tri", "tri" }))
                return has (words, { "mute", "muted", "closed" }) ? 80 : 81;

            return {};
        }

        // Hats: closed unless the words say open or pedal.
        std::optional<int> findHat (const std::vector<Word>& words)
        {
            const auto hat =
                has (words,
                     { "hh", "hihat", "hat", "hats", "chh", "ch", "ohh", "oh", "ho", "ph", "phh", "hhc", "hho", "hhp" })
                || hasPair (words, "hi", "hat");

            if (! hat)
                return {};

            if (has (words, { "open", "op", "ohh", "oh", "ho", "hho", "opened", "half", "semi" }))
                return 46;

            if (has (words, { "pedal", "ph", "phh", "foot", "hhp", "pdl", "pedl", "ped", "pd" }))
                return 44;

            return 42;
        }

        // A half-open hat sits on the open one's key and a hat named neither way on the closed
        // one's only for want of keys of their own.
        bool namesTheHatLoosely (const std::vector<Word>& words)
        {
            if (has (words, { "half", "semi" }))
                return true;

            return ! has (words, { "open",   "op",    "ohh",  "oh",  "ho",  "hho",  "opened", "pedal",
                                   "ph",     "phh",   "foot", "hhp", "pdl", "pedl", "ped",    "pd",
                                   "closed", "close", "chh",  "ch",  "hhc", "cl",   "tight" });
        }

        // A tom's number, written on or after it ("Tom1", "tom 2"), is which tom; a number written
        // onto another drum's word ("HH2", "SN3") which of them.
        bool namesWhichOne (const std::vector<Word>& words, size_t i)
        {
            static const std::set<juce::String> drumWords {
                "hh",      "hat",     "hihat",   "sn",    "sd",    "snare",  "bd",    "kick",
                "cb",      "rd",      "ride",    "crash", "cc",    "cr",     "cy",    "splash",
                "china",   "clap",    "conga",   "bongo", "tamb",  "djembe", "dunun", "dundun",
                "dununba", "sangban", "kenkeni", "cajon", "tabla", "taiko",  "surdo", "darbuka"
            };
            const auto& word = words[i];
            const auto previous = i > 0 ? words[i - 1].text : juce::String();
            const auto isTomWord = previous == "tom" || previous == "t" || previous == "tm";

            return (isTomWord && word.token.length() == 1 && word.token != "0")
                   || (word.glued && drumWords.count (previous) > 0);
        }

        // The words that name the drum, without those the name's other reading takes; the numbers
        // read on the way: one right after a tom, crash or ride is which one, the last other one
        // tells takes apart (into the drum's take).
        std::vector<Word> readNumbers (const std::vector<Word>& words, DrumName& drum, std::optional<int>& which)
        {
            std::vector<Word> kept;

            for (size_t i = 0; i < words.size(); ++i)
            {
                const auto& word = words[i];

                if (! word.digits)
                {
                    // A velocity or take token ("v2", "rr1") is split into a word and a number: both
                    // are the name's other reading.
                    if ((word.text == "v" || word.text == "vel" || word.text == "rr") && i + 1 < words.size()
                        && words[i + 1].digits)
                        ++i;
                    else if (! isLeftToTheName (word.text))
                        kept.push_back (word);
                }
                else if (namesWhichOne (words, i) && ! which.has_value())
                {
                    which = word.token.getIntValue();
                    kept.push_back (word);
                }
                else if (word.token.length() <= 4)
                {
                    // An earlier number belongs to the drum's name (a kit's "808"), the last to its take.
                    if (drum.take.has_value())
                        kept.push_back ({ drum.takeToken.toLowerCase(), drum.takeToken, true });

                    drum.take = word.token.getIntValue();
                    drum.takeToken = word.token;
                }
                else
                {
                    kept.push_back (word);
                }
            }

            return kept;
        }

        juce::String joinWords (const std::vector<Word>& words)
        {
            juce::StringArray texts;

            for (auto& word : words)
                texts.add (word.text);

            return texts.joinIntoString (" ");
        }

        // Toms: their key depends on the kit's other toms.
        bool namesATom (const std::vector<Word>& words, std::optional<int> which)
        {
            const auto tomWord = has (words,
                                      { "tom",
                                        "toms",
                                        "ft",
                                        "lt",
                                        "mt",
                                        "ht",
                                        "tm",
                                        "floortom",
                                        "hitom",
                                        "lotom",
                                        "midtom",
                                        "rack",
                                        "racktom" })
                                 || (has (words, { "t" }) && which.has_value());

            return tomWord && ! findHat (words).has_value();
        }

        double findTomHeight (const std::vector<Word>& words, std::optional<int> which)
        {
            return has (words, { "floor", "ft", "floortom", "fl" })         ? 0
                   : has (words, { "low", "lo", "lt", "lotom" })            ? 1
                   : has (words, { "mid", "middle", "mt", "midtom", "md" }) ? 2
                   : has (words, { "high", "hi", "ht", "hitom" })           ? 3
                   : which.has_value()                                      ? 10.0 - *which
                                                                            : 1.5;
        }

        // Drums General MIDI has no key for, whose bells and heads are their own, not a kit's.
        bool namesOtherDrum (const std::vector<Word>& words)
        {
            return has (words,
                        { "dunun",
                          "dundun",
                          "dununba",
                          "doundounba",
                          "sangban",
                          "kenkeni",
                          "cajon",
                          "darbuka",
                          "doumbek",
                          "tabla",
                          "taiko",
                          "udu",
                          "surdo",
                          "repinique",
                          "pandeiro",
                          "bodhran" });
        }

        // The words kits of hits are named with, that name no drum of their own.
        bool namesAKitsHit (const std::vector<Word>& words)
        {
            return has (words, { "perc", "percussion", "beat", "beats" });
        }

        // Where several drums are named ("crash16 ride"), the last word names the drum.
        const Kind* findLastNamedKind (const std::vector<Word>& words)
        {
            const Kind* found = nullptr;
            int foundAt = -1;

            for (auto& kind : kinds)
            {
                for (int i = 0; i < (int) words.size(); ++i)
                    if (i > foundAt
                        && std::any_of (kind.words.begin(),
                                        kind.words.end(),
                                        [&] (const char* w) { return words[(size_t) i].text == w; }))
                    {
                        found = &kind;
                        foundAt = i;
                    }
            }

            return found;
        }

        // The key of a drum other than a tom, and where a second such drum goes.
        void findKeys (const std::vector<Word>& words, DrumName& drum)
        {
            // A ride's bell is the bell's key; a rim on a snare the side stick's.
            if (has (words, { "bell", "cup" }) && has (words, { "ride", "rd", "rc" }))
            {
                drum.key = 53;
            }
            else if (auto hat = findHat (words))
            {
                drum.key = hat;
                drum.looseness = namesTheHatLoosely (words) ? 1 : 0;
            }
            else if (has (words, { "rim", "rimshot", "sidestick", "rs", "sr", "xstick" })
                     || hasPair (words, "side", "stick") || hasPair (words, "rim", "shot"))
            {
                // General MIDI's key is the side stick's; a rim shot is its neighbour.
                drum.key = 37;
                drum.looseness = has (words, { "sidestick", "xstick", "stick" }) ? 0 : 1;
            }
            else if (hasPair (words, "bass", "drum"))
            {
                drum.key = 36;
                drum.secondKey = 35;
            }
            else if (has (words, { "cowbell", "cb", "cow" }))
            {
                drum.key = 56;
            }
            else if (auto paired = findPairedDrum (words))
            {
                drum.key = paired;
            }
            else if (const auto* kind = findLastNamedKind (words))
            {
                drum.key = kind->key;

                if (kind->secondKey != 0)
                    drum.secondKey = kind->secondKey;
            }
        }
    } // namespace

    DrumName readDrumName (const juce::String& fileName)
    {
        const auto dot = fileName.lastIndexOfChar ('.');
        DrumName drum;
        std::optional<int> which;
        const auto kept = readNumbers (splitIntoWords (dot >= 0 ? fileName.substring (0, dot) : fileName), drum, which);
        drum.identity = joinWords (kept);

        if (namesATom (kept, which))
        {
            drum.isTom = true;
            drum.tomHeight = findTomHeight (kept, which);
        }
        else if (namesOtherDrum (kept))
        {
            drum.isOtherPercussion = true;
        }
        else
        {
            findKeys (kept, drum);
            drum.isOtherPercussion = ! drum.key.has_value() && namesAKitsHit (kept);
        }

        return drum;
    }
} // namespace sorvane
