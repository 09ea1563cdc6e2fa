#pragma once

// Mapping samples onto keys and velocities by the notes they were recorded at, as melodic
// instruments need: each sample's root note comes from its name or from the file itself, and
// the keys between the roots are shared out among them.
#include "NoteNames.h"
#include "PresetDocument.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Where each sample's root note comes from. */
enum class MapMode
{
    order, ///< consecutive keys in name order, as the window maps them
    names, ///< the note in the file name
    files, ///< the note in the file's own sampler chunk
    automatic ///< the file's note, or else the name's
};

struct MapOptions
{
    MapMode mode = MapMode::names;
    MiddleC middleC = MiddleC::c4;
    bool spread = true; ///< false puts every sample on its root key alone
};

/** The root note read from a sample file's own chunks, or why there is none. */
struct FileNote
{
    std::optional<int> note; ///< 0 to 127
    bool opened = false; ///< false if the file could not be read as WAV or AIFF at all
    juce::String problem; ///< why no note could be taken, when there is none
};

/** Reads a sample file's root note; the mapping is handed one so that it needs no audio code. */
using FileNoteReader = FileNote (*) (const juce::File&);

/** A file that keeps its folder from getting a preset, and why. */
struct MapProblem
{
    juce::String fileName;
    juce::String reason;
};

/** A sample with its root note and the velocity layer its name gives. */
struct PlacedSample
{
    juce::String fileName;
    int rootNote = 0;
    VelocityLayer layer;
};

/** The entries in document order (root, then softest layer first), or the problems that stand
    in their way, in file name order.
*/
struct SampleMap
{
    std::vector<SampleEntry> entries;
    std::vector<MapProblem> problems;
    juce::StringArray skipped; ///< files left out as macOS companion files, in name order
};

/** True for the "._" companion files that macOS writes beside every file on FAT and exFAT
    drives: they carry a sample's name, but no audio.
*/
bool isMacCompanionFile (const juce::String& fileName);

/** Gives the placed samples their key and velocity ranges. Between two neighbouring roots each
    key goes to the nearer one (a key in the middle to the lower); the lowest root reaches down to
    0 and the highest up to 127. The layers at one root share its keys and split the velocities
    1 to 127 evenly, softest first. Two samples on one root and one layer, a root where the
    layers are named in different ways (or some not at all), and more than 127 layers at one root
    are problems instead.
*/
SampleMap layOutSamples (std::vector<PlacedSample> samples, bool spread, MiddleC middleC);

/** Reads every sample's root and layer as the mode says and lays them out, leaving out macOS
    companion files. The paths are full paths in code-point order; readFileNote is used by the
    files and automatic modes only.
*/
SampleMap mapSamples (const juce::StringArray& sortedPaths, const MapOptions& options, FileNoteReader readFileNote);
