// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapCommandLine.h"

namespace sorvane
{
    MapCommandLine parseMapCommandLine (const std::vector<std::string>& arguments)
    {
        // sorvane-map takes the options that set up a mapping, and no more.
        static const CommandLineGrammar grammar { "sorvane-map", false, {} };

        MapCommandLine commandLine;
        commandLine.options.map = MapMode::automatic;

        // The map window opens empty where it is given no folder.
        const auto reading = readCommandLine (
            grammar, arguments, commandLine.options, [] (int, const std::string&) { return juce::String(); });
        commandLine.action = reading.action;
        commandLine.error = reading.error;
        return commandLine;
    }

    const char* const mapHelpText = "Usage: sorvane-map [OPTION]... [FOLDER]...\n"
                                    "Shows each folder's key and velocity map before its preset is written.\n"
                                    "A Hydrogen kit, an .sfz file or a SoundFont given is shown as it imports.\n\n"
                                    "  --map=MODE        auto (the default), names, files, pitch or drums\n"
                                    "  --middle-c=NOTE   C3, C4 (the default) or C5\n"
                                    "  --no-spread       each sample on its root key alone\n"
                                    "  --no-loops        leave the files' loops out\n"
                                    "  --find-loops      find a loop where a sustained sample has none\n"
                                    "  --mend-loops      move or crossfade the files' loops that click\n"
                                    "  --no-pitch-check  trust the names and files without listening\n"
                                    "  --no-pitch-tuning keep files without a tuning of their own untuned\n"
                                    "  --layers=BY       names (the default) or loudness: layers' velocities\n"
                                    "  --no-choke        let a kit's open hat ring on under the closed one\n"
                                    "  --no-trim         play the silence before a sample's sound too\n"
                                    "  --recursive       open the folders of samples below each folder too\n"
                                    "  --help, --version\n";
} // namespace sorvane
