// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpText.h"

namespace sorvane
{
    const char* const batchProgramName = "sorvane-batch";

    const char* const batchHelpText =
        "Usage: sorvane-batch [OPTION]... FOLDER...\n"
        "Write a Decent Sampler preset, FOLDER/<folder name>.dspreset, from the WAV and\n"
        "AIFF (and, mapped, FLAC) files in each FOLDER, a key each or mapped by note.\n"
        "      --map=MODE           order (default), names, files, auto, pitch or drums\n"
        "      --start-note=N       with --map=order, the first sample's MIDI note (60)\n"
        "      --middle-c=C4        MIDI note 60 in file names: C3, C4, C5 or auto\n"
        "      --no-spread          a sample on its own note only; --no-loops, no loops\n"
        "      --find-loops, --mend-loops  find loops where none, mend loops that click\n"
        "      --no-pitch-check     trust names and chunks; --no-pitch-tuning, untuned\n"
        "      --layers=BY          names (default) or loudness; --no-choke, hats ring\n"
        "      --leave-out-problems map without samples at fault; --no-trim, keep silence\n"
        "      --recursive          also each folder below a FOLDER that holds samples\n"
        "      --library=FILE       pack the presets in a .dslibrary; --library-name=NAME\n"
        "      --no-clobber         keep presets there; --backup, keep the old as FILE~\n"
        "      --no-choices         map without the choices kept in FOLDER/<name>.sorvane\n"
        "      --dry-run            print what would be written; --quiet, only problems\n"
        "      --render=NOTES       NOTE[:VELOCITY[:SECONDS]],... of FOLDER or PRESET to\n"
        "                             --output=FILE.wav; --release=SECONDS, --rate=HZ\n"
        "      --check              report what each PRESET would not play as meant\n"
        "      --import             of kits, .h2drumkit, .sfz, .sf2; --preset=BANK:PROG\n"
        "      --help, --version    display this help, or the version, and exit\n"
        "Exit status: 0 if every folder got its preset, 1 if not, 2 for a usage error,\n"
        "3 if samples at fault were left out. The whole story: man sorvane-batch\n";

    juce::String getBatchVersionText()
    {
        return juce::String (batchProgramName) + " (Sorvane) " + SORVANE_APP_VERSION + "\n"
               + juce::String (juce::CharPointer_UTF8 ("Copyright \xc2\xa9 2026 the developers of Brimwell.\n"))
               + "License GPL-3.0: GNU GPL version 3 <https://gnu.org/licenses/gpl.html>.\n"
                 "This is free software: you are free to change and redistribute it.\n"
                 "There is NO WARRANTY, to the extent permitted by law.\n";
    }
} // namespace sorvane
