#include "HelpText.h"

const char* const batchProgramName = "sorvane-batch";

const char* const batchHelpText =
    "Usage: sorvane-batch [OPTION]... FOLDER...\n"
    "Write a Decent Sampler preset into each FOLDER, made from the WAV and AIFF files directly\n"
    "inside it: one key per sample, in name order, from the start note upwards. The preset is\n"
    "FOLDER/<folder name>.dspreset, the same file the Sorvane window writes; an earlier one is\n"
    "replaced.\n"
    "\n"
    "      --map=MODE      where each sample's note comes from: order (the default: one key\n"
    "                        each, in name order), names (a note in the file name, such as\n"
    "                        C#3, or a MIDI note number), files (the sampler chunk in the\n"
    "                        file), auto (the file's note, else the name's) or pitch (the\n"
    "                        note the audio sounds, tuned by its cents); every mode but\n"
    "                        order spreads the keys between the notes, takes velocity\n"
    "                        layers (v1, vel2, or pp to ff), round robins (rr1, rr2) and\n"
    "                        stereo halves (L, R) from the names, and each file's loop\n"
    "                        and fine tuning from its chunks\n"
    "      --start-note=N  with --map=order, put the first sample on MIDI note N, 0 to 127\n"
    "                        (default 60)\n"
    "      --middle-c=C4   the name of MIDI note 60 in file names: C4 (the default), C3 or\n"
    "                        C5\n"
    "      --no-spread     put each sample on its own note only, not on the keys around it\n"
    "      --no-loops      leave the files' loops out of a mapped preset\n"
    "      --no-pitch-check  trust the roots of names and chunks without listening to the\n"
    "                        audio, which otherwise refutes a root it does not sound\n"
    "      --recursive     also write a preset into every folder below each FOLDER that\n"
    "                        holds samples; symbolic links to folders are not followed\n"
    "      --dry-run       print each preset's path and entries (with their keys, root,\n"
    "                        velocities, tuning, loop, round robin and side when mapped),\n"
    "                        and write nothing\n"
    "      --quiet         print nothing but problems\n"
    "      --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "A mapped folder whose files give no note, two notes, a note, layer, round robin and side\n"
    "that another file has too, half a stereo pair, a loop outside the audio, or a root that\n"
    "the audio's clear pitch refutes gets no preset; each such file is named on standard\n"
    "error, and a line names the --middle-c that fits names that are all octaves off.\n"
    "\n"
    "Exit status is 0 if every folder got its preset, 1 if a folder had no samples, could not\n"
    "be mapped or its preset could not be written, and 2 if the command line was wrong.\n";

juce::String getBatchVersionText()
{
    return juce::String (batchProgramName) + " (Sorvane) " + SORVANE_APP_VERSION + "\n"
           + juce::String (juce::CharPointer_UTF8 ("Copyright \xc2\xa9 2026 the developers of Brimwell.\n"))
           + "License GPL-3.0: GNU GPL version 3 <https://gnu.org/licenses/gpl.html>.\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n";
}
