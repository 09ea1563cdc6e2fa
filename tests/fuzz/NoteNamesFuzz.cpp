// SPDX-License-Identifier: GPL-3.0-or-later
// The note-name, velocity-layer, round-robin and stereo-side grammar of sorvane-batch --map=names.
// Any file name must read as a note from 0 to 127 or none, a layer of a known kind and range, a
// take from 0 to 999 or none and a side or none, and a problem only where it leaves no note or no
// layer; and a name built around a note this target chose must read back as exactly what was
// built, under each of the three middle-C settings and however the note is spelled (with # and b
// or the sharp and flat signs of music): among instrument names full of the letters A to G, with
// a velocity layer of either kind, a round-robin take and a side of a stereo pair, and with a
// second note (the same one, which changes nothing, or another, which is a problem) or a number
// (which a note name outweighs).
//
// Input: the first byte picks the note (its low seven bits) and, with the fourth's top bit, the
// middle C; the second how the note is spelled and set off, the third the layer, the fourth what
// else the name holds and the fifth the take and the side; the input's length whether the sharp
// and flat signs are used. The rest is text around it: as it is for the first property, turned
// into words for the second.
#include "FuzzChecks.h"

#include "files/SampleNames.h"
#include "mapping/SampleName.h"

#include "DiagnosticWords.h"

#include <iterator>
#include <vector>

using namespace sorvane;

namespace
{
    void checkReading (const NameReading& reading, const std::string& shown)
    {
        FUZZ_CHECK (! reading.note.has_value() || (*reading.note >= 0 && *reading.note <= 127), shown);
        FUZZ_CHECK (! reading.noteProblem.has_value() || ! reading.note.has_value(), shown);

        const auto& layer = reading.layer;

        switch (layer.kind)
        {
            case VelocityLayer::Kind::none:
                FUZZ_CHECK (layer.token.isEmpty() && ! reading.layerProblem.has_value(), shown);
                break;
            case VelocityLayer::Kind::number:
                FUZZ_CHECK (layer.rank >= 0 && layer.rank <= 999 && layer.token.isNotEmpty(), shown);
                break;
            case VelocityLayer::Kind::marking:
                FUZZ_CHECK (layer.rank >= 0 && layer.rank <= 7 && layer.token.isNotEmpty(), shown);
                break;
            default:
                failProperty ("a layer of no known kind", shown);
        }

        FUZZ_CHECK (
            ! reading.take.has_value()
                || (reading.take->number >= 0 && reading.take->number <= 999 && reading.take->token.length() >= 3),
            shown);
        FUZZ_CHECK ((reading.side == StereoSide::none) == reading.sideToken.isEmpty(), shown);
        FUZZ_CHECK (! reading.number.has_value()
                        || (reading.number->number >= 0 && reading.number->number <= 127
                            && reading.number->token.getIntValue() == reading.number->number),
                    shown);
        FUZZ_CHECK (! reading.noteIsNumber || (reading.number.has_value() && reading.note == reading.number->number),
                    shown);
        FUZZ_CHECK (! reading.takeProblem.has_value() || reading.take.has_value() || reading.side != StereoSide::none,
                    shown);
    }

    struct BuiltTake
    {
        std::string takeToken, sideToken;
        int take = -1; // none
        StereoSide side = StereoSide::none;
    };

    // A round-robin take, written with or without leading zeros in either case, and a side of a
    // stereo pair, or neither.
    BuiltTake makeTake (uint8_t choice)
    {
        BuiltTake built;
        const auto number = (choice * 37) % 1000;

        if (choice % 3 == 1)
            built = { "rr" + std::to_string (number), {}, number };
        else if (choice % 3 == 2)
            built = { (number < 10 ? "RR00" : number < 100 ? "Rr0" : "rR") + std::to_string (number), {}, number };

        static const char* const sides[] = { "", "L", "r", "R" };
        built.sideToken = sides[(choice >> 6) & 3];
        built.side = built.sideToken.empty() ? StereoSide::none
                                             : (built.sideToken == "L" ? StereoSide::left : StereoSide::right);
        return built;
    }

    // Words of sample names, most with the letters A to G in them, none a note or a layer.
    std::vector<std::string> toWords (const uint8_t* data, size_t size)
    {
        static const char* const words[] = {
            "Grand",    "Piano",   "Bass",   "Cello",   "Flute",  "Guitar", "Bassoon", "Celesta",  "Bells",
            "Dobro",    "Banjo",   "Oboe",   "Choir",   "Pad",    "Deep",   "Felt",    "Electric", "Organ",
            "Harp",     "Marimba", "Vibes",  "Strings", "Brass",  "Sax",    "Tuba",    "Glock",    "Accordion",
            "Fade",     "Decay",   "Ebow",   "Bed",     "Dead",   "Cafe",   "Ace",     "Bach",     "Gb",
            "Abc",      "DEF",     "Velvet", "Vox",     "Mellow", "Pluck",  "Sustain", "Release",  "Legato",
            "Staccato", "Long",    "Short",  "Take",    "Room"
        };
        std::vector<std::string> chosen;

        for (size_t i = 0; i < size && chosen.size() < 6; ++i)
            chosen.emplace_back (words[data[i] % std::size (words)]);

        return chosen;
    }

    struct BuiltLayer
    {
        std::string token;
        VelocityLayer::Kind kind = VelocityLayer::Kind::none;
        int rank = 0;
    };

    // A velocity layer of either kind, or none.
    BuiltLayer makeLayer (uint8_t choice)
    {
        static const char* const markings[] = { "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff" };
        static const char* const prefixes[] = { "v", "V", "vel", "VEL", "Vel" };

        switch (choice % 3)
        {
            case 1:
            {
                const auto rank = (choice >> 2) % 8;
                return { markings[rank], VelocityLayer::Kind::marking, rank };
            }
            case 2:
            {
                const auto number = ((choice >> 2) * 37) % 1000;
                const auto digits = (choice & 0x80) != 0 && number < 100
                                        ? (number < 10 ? "00" : "0") + std::to_string (number)
                                        : std::to_string (number);
                return { prefixes[(choice >> 2) % 5] + digits, VelocityLayer::Kind::number, number };
            }
            default:
                return {};
        }
    }

    // The note spelled one of several ways: with a sharp, as the flat of the note above, in lower
    // case, or as the sharp of the note below's natural (E#, B#).
    juce::String spell (int note, int spelling, MiddleC middleC)
    {
        auto name = getNoteName (note, middleC);

        if ((spelling & 1) != 0 && note < 127 && ! getNoteName (note + 1, middleC).containsChar ('#'))
        {
            const auto above = getNoteName (note + 1, middleC);
            name = above.substring (0, 1) + "b" + above.substring (1);
        }
        else if ((spelling & 4) != 0 && note > 0 && ! getNoteName (note - 1, middleC).containsChar ('#')
                 && ! name.containsChar ('#'))
        {
            const auto below = getNoteName (note - 1, middleC);
            name = below.substring (0, 1) + "#" + below.substring (1);
        }

        return (spelling & 2) != 0 ? name.substring (0, 1).toLowerCase() + name.substring (1) : name;
    }

    // The same with the sharp and flat signs of music in place of # and b.
    juce::String withMusicSigns (const juce::String& name)
    {
        if (name[1] == '#')
            return name.substring (0, 1) + juce::String::charToString (0x266f) + name.substring (2);

        if (name[1] == 'b')
            return name.substring (0, 1) + juce::String::charToString (0x266d) + name.substring (2);

        return name;
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;

    const auto note = data[0] & 0x7f;
    const MiddleC settings[] = { MiddleC::c3, MiddleC::c4, MiddleC::c5 };
    const auto middleC = settings[((data[0] >> 7) | ((data[3] & 0x80) >> 6)) % 3];
    const auto spelling = data[1] & 7;
    const auto separator = std::string (" _-.()[],").substr ((size_t) (data[1] >> 3) % 9, 1);

    // Any name the listing hands over: it leaves out names that are not valid UTF-8 or that hold
    // characters XML cannot carry before they become text.
    const std::string raw (reinterpret_cast<const char*> (data + 2), size - 2);

    if (isXmlCompatibleName (raw.data(), raw.size()))
        for (auto setting : settings)
            checkReading (readSampleName (juce::String::fromUTF8 (raw.data(), (int) raw.size()), setting),
                          "name " + showBytes (raw));

    // A chosen note among words, with a layer and maybe a second note or a number, reads back as
    // what was built.
    auto tokens = toWords (data + 5, size - 5);
    const auto spelled =
        (size % 2 == 0 ? spell (note, spelling, middleC) : withMusicSigns (spell (note, spelling, middleC)))
            .toStdString();
    const auto layer = makeLayer (data[2]);
    const auto extra = data[3];

    const auto insertAt = [&tokens] (std::string token, size_t place)
    { tokens.insert (tokens.begin() + (std::ptrdiff_t) (place % (tokens.size() + 1)), std::move (token)); };

    insertAt (spelled, extra >> 4);

    if (! layer.token.empty())
        insertAt (layer.token, data[2] >> 3);

    const auto take = makeTake (data[4]);

    for (auto* token : { &take.takeToken, &take.sideToken })
        if (! token->empty())
            insertAt (*token, data[4] >> (token == &take.takeToken ? 2 : 4));

    // The second note, spelled another way where it is the same one.
    const auto other = (note + 1 + (extra >> 3) % 126) % 128;
    bool expectProblem = false;

    switch (extra % 4)
    {
        case 1:
            tokens.push_back (spell (note, spelling ^ 3, middleC).toStdString());
            break;
        case 2:
            tokens.push_back (getNoteName (other, middleC).toStdString());
            expectProblem = true;
            break;
        case 3:
            tokens.push_back (std::to_string ((extra >> 2) % 128));
            break;
        default:
            break;
    }

    // A minus would join a note letter to a following number as a negative octave ("E-2"); the
    // words never end in a note letter alone, and the others are set off by a space.
    juce::String name;

    for (size_t i = 0; i < tokens.size(); ++i)
        name += juce::String (i == 0 ? "" : (i + 1 == tokens.size() && extra % 4 != 0 ? " " : separator))
                + juce::String::fromUTF8 (tokens[i].data(), (int) tokens[i].size());

    name += ".wav";
    const auto reading = readSampleName (name, middleC);
    const auto shown = "name " + showBytes (name.toStdString()) + " for note " + std::to_string (note) + ", layer "
                       + showBytes (layer.token) + ", read as note " + std::to_string (reading.note.value_or (-1)) + " "
                       + showBytes (wordsOf (reading.noteProblem).toStdString()) + ", layer "
                       + showBytes (reading.layer.token.toStdString()) + " " + std::to_string (reading.layer.rank)
                       + ", take " + std::to_string (reading.take.has_value() ? reading.take->number : -1) + ", side "
                       + std::to_string ((int) reading.side) + " "
                       + showBytes (wordsOf (reading.takeProblem).toStdString());

    checkReading (reading, shown);

    if (expectProblem)
        FUZZ_CHECK (! reading.note.has_value() && reading.noteProblem.has_value(), shown);
    else
        FUZZ_CHECK (! reading.noteProblem.has_value() && reading.note == note, shown);

    FUZZ_CHECK (reading.layer.kind == layer.kind && reading.layer.rank == layer.rank
                    && ! reading.layerProblem.has_value(),
                shown);
    FUZZ_CHECK ((reading.take.has_value() ? reading.take->number : -1) == take.take && reading.side == take.side
                    && ! reading.takeProblem.has_value(),
                shown);
    FUZZ_CHECK (parseNoteName (juce::String::fromUTF8 (spelled.data(), (int) spelled.size()), middleC) == note, shown);
    return 0;
}
