// The note-name and velocity-layer grammar of sorvane-batch --map=names. Any file name must read
// as a note from 0 to 127 or none, a layer of a known kind and range, and a problem only where it
// leaves no note or no layer; and a name built around a note this target chose, with words that
// cannot be notes on either side, must read back as that very note, under both middle-C settings
// and however the note is spelled.
//
// Input: the first byte picks the note (its low seven bits) and the middle C (its top bit), the
// second how the note is spelled and set off; the rest is text around it: as it is for the first
// property, turned into words that cannot hold a note for the second.
#include "FuzzChecks.h"

#include "preset/NoteNames.h"
#include "preset/SampleNames.h"

namespace
{
    void checkReading (const NameReading& reading, const std::string& shown)
    {
        FUZZ_CHECK (! reading.note.has_value() || (*reading.note >= 0 && *reading.note <= 127), shown);
        FUZZ_CHECK (reading.noteProblem.isEmpty() || ! reading.note.has_value(), shown);

        const auto& layer = reading.layer;

        switch (layer.kind)
        {
            case VelocityLayer::Kind::none:
                FUZZ_CHECK (layer.token.isEmpty() && reading.layerProblem.isEmpty(), shown);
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
    }

    // Letters and digits that cannot start a note name or a layer, and the separators.
    std::string toSafeWords (const uint8_t* data, size_t size)
    {
        static const std::string safe = "hijklmnoqrstuwxyzHIJKLMNOQRSTUWXYZ0123456789 _.()[],";
        std::string words;

        for (size_t i = 0; i < size; ++i)
            words += safe[data[i] % safe.size()];

        return words;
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
        else if ((spelling & 4) != 0 && note > 0 && ! getNoteName (note - 1, middleC).containsChar ('#') && ! name.containsChar ('#'))
        {
            const auto below = getNoteName (note - 1, middleC);
            name = below.substring (0, 1) + "#" + below.substring (1);
        }

        return (spelling & 2) != 0 ? name.substring (0, 1).toLowerCase() + name.substring (1) : name;
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    const auto note = data[0] & 0x7f;
    const auto middleC = (data[0] & 0x80) != 0 ? MiddleC::c3 : MiddleC::c4;
    const auto spelling = data[1] & 7;
    const auto separator = std::string (" _-.()[],").substr ((size_t) (data[1] >> 3) % 9, 1);

    // Any name the listing hands over: it leaves out names that are not valid UTF-8 or that hold
    // characters XML cannot carry before they become text.
    const std::string raw (reinterpret_cast<const char*> (data + 2), size - 2);

    if (isXmlCompatibleName (raw.data(), raw.size()))
        for (auto setting : { MiddleC::c3, MiddleC::c4 })
            checkReading (readSampleName (juce::String::fromUTF8 (raw.data(), (int) raw.size()), setting), "name " + showBytes (raw));

    // A chosen note among words that cannot be notes reads back as itself.
    const auto half = (size - 2) / 2;
    const auto before = toSafeWords (data + 2, half), after = toSafeWords (data + 2 + half, size - 2 - half);
    const auto spelled = spell (note, spelling, middleC);
    const auto name = juce::String (before) + separator + spelled + separator + juce::String (after) + ".wav";
    const auto reading = readSampleName (name, middleC);
    const auto shown = "name " + showBytes (name.toStdString()) + " for note " + std::to_string (note);

    checkReading (reading, shown);
    FUZZ_CHECK (reading.noteProblem.isEmpty() && reading.note == note, shown + ", read as " + std::to_string (reading.note.value_or (-1)) + " " + reading.noteProblem.toStdString());
    FUZZ_CHECK (parseNoteName (spelled, middleC) == note, shown);
    return 0;
}
