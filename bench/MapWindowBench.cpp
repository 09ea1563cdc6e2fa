// SPDX-License-Identifier: GPL-3.0-or-later
// Sorvane Map on a folder of 1,000 WAV files with chunks: the time from its start to the map
// drawn from names and chunks, against what it cannot do without, a bare framework window's time
// to show (BareJuceWindow, told shown as StartupBench tells it) plus sorvane-batch --map=files
// --no-pitch-check --dry-run on the same folder; the time to every pitch heard, against
// sorvane-batch --map=pitch --dry-run; and the longest time its message thread kept its timers
// waiting while the folder was heard. The window reports its own moments (SORVANE_MAP_TIMINGS),
// printed as where the time to the first map went. Needs an X display without a window manager
// (the bench script gives one). Usage: SorvaneMapWindowBench [number of files] [runs]
#include "RunningProcess.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    std::string pcm16 (const std::vector<float>& samples)
    {
        std::string bytes;

        for (auto s : samples)
            bytes += SampleFileBytes::littleEndian (
                (unsigned) (std::uint16_t) (std::int16_t) std::lround (std::clamp (s, -1.0f, 1.0f) * 32767.0f), 2);

        return bytes;
    }

    // Tones a semitone apart up the keyboard, each with its note in a smpl chunk after the audio.
    void writeFolder (const juce::File& folder, int numFiles)
    {
        folder.createDirectory();

        for (int i = 0; i < numFiles; ++i)
        {
            const auto note = 36 + i % 60;
            SynthesisedSounds::Tone tone;
            tone.midi = note;
            tone.seconds = 0.5;
            const auto bytes = SampleFileBytes::wavFile (
                { SampleFileBytes::wavFormatChunk(),
                  SampleFileBytes::riffChunk ("data", pcm16 (SynthesisedSounds::synthesise (tone))),
                  SampleFileBytes::wavSamplerChunk ((unsigned) note) });
            const auto name =
                "Tone " + juce::String (i).paddedLeft ('0', 4) + " rr" + juce::String (i / 60 + 1) + ".wav";
            folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
        }
    }

    // A program of the run with its standard output discarded, as the window's figures are read
    // from a file of its own.
    ProcessLaunch quietLaunch (const std::vector<std::string>& arguments)
    {
        ProcessLaunch launch (arguments);
        launch.output = ProcessLaunch::Stream::discarded;
        return launch;
    }

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    double secondsOf (const std::vector<std::string>& arguments)
    {
        const auto launch = quietLaunch (arguments);
        const auto start = Clock::now();
        runProcess (launch);
        return secondsSince (start);
    }

    // One connection for the whole run, watching the root window's children being mapped: the X
    // server resets whenever its last client goes, and a connection opened during a reset fails.
    Display* getDisplay()
    {
        static Display* display = []
        {
            auto* d = XOpenDisplay (nullptr);

            if (d != nullptr)
                XSelectInput (d, DefaultRootWindow (d), SubstructureNotifyMask);

            // A window mapped by a program ended since is gone by the time its title is asked for:
            // that is no reason to stop.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
            return d;
        }();

        return display;
    }

    // Whether a window of this title was mapped since the events were last read, as StartupBench
    // tells a window shown.
    bool sawMappedWindow (Display* display, const std::string& title)
    {
        bool seen = false;

        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type != MapNotify)
                continue;

            // The framework writes the title as UTF8_STRING, which XFetchName does not read.
            XTextProperty name {};
            seen = seen
                   || (XGetWMName (display, event.xmap.window, &name) != 0 && name.value != nullptr
                       && title == std::string (reinterpret_cast<const char*> (name.value), name.nitems));
            XFree (name.value);
        }

        return seen;
    }

    // The bare framework window's time from launch to mapped: what any window takes to show.
    double bareWindowSeconds (const std::string& program)
    {
        auto* display = getDisplay();
        XSync (display, True);
        const auto launch = quietLaunch ({ program });
        const auto start = Clock::now();
        RunningProcess window (launch);
        auto seconds = -1.0;

        while (window.hasStarted() && secondsSince (start) < 20)
        {
            if (sawMappedWindow (display, "BareJuceWindow"))
            {
                seconds = secondsSince (start);
                break;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        window.end();
        return seconds;
    }

    /** What the window reports of one run, in seconds from its launch. */
    struct WindowRun
    {
        double shown = -1, drawn = -1, heard = -1, longestGapMs = -1;
        std::map<std::string, double> moments; ///< every moment it wrote, by name
    };

    WindowRun runWindow (const std::string& program, const juce::File& folder, const std::string& options)
    {
        auto* display = getDisplay();
        XSync (display, True);
        const auto timings = juce::File::createTempFile ("timings");
        std::vector<std::string> arguments { program };

        if (! options.empty())
            arguments.push_back (options);

        arguments.push_back (folder.getFullPathName().toStdString());
        auto launch = quietLaunch (arguments);
        launch.setVariable ("SORVANE_MAP_TIMINGS=" + timings.getFullPathName().toStdString());
        // The window writes its moments on the monotonic clock the steady clock reads here.
        const auto startMs = std::chrono::duration<double, std::milli> (Clock::now().time_since_epoch()).count();
        const auto start = Clock::now();
        RunningProcess window (launch);
        WindowRun run;

        while (secondsSince (start) < 300)
        {
            if (run.shown < 0 && sawMappedWindow (display, "Sorvane Map"))
                run.shown = secondsSince (start);

            juce::StringArray lines;
            lines.addLines (timings.loadFileAsString());

            for (auto& line : lines)
            {
                const auto name = line.upToFirstOccurrenceOf (" ", false, false).toStdString();
                const auto value = line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();

                if (name == "longest-gap")
                    run.longestGapMs = value;
                else if (! name.empty())
                    run.moments.emplace (name, (value - startMs) / 1000.0);
            }

            // Seen from here as soon as written, so that the figure is the same as before the window
            // wrote its moments' times.
            if (run.drawn < 0 && run.moments.count ("drawn") > 0)
                run.drawn = secondsSince (start);

            if (run.heard < 0 && run.moments.count ("heard") > 0)
                run.heard = secondsSince (start);

            if (run.heard >= 0 && run.longestGapMs >= 0 && run.shown >= 0)
                break;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        window.end();
        timings.deleteFile();
        return run;
    }

    double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    /** "median (lowest to highest)" of figures run by run. */
    std::string spread (const std::vector<double>& values, const char* format)
    {
        if (values.empty())
            return "not measured";

        char text[128];
        const auto [lowest, highest] = std::minmax_element (values.begin(), values.end());
        const std::string f = std::string (format) + " (" + format + " to " + format + ")";
        std::snprintf (text, sizeof (text), f.c_str(), median (values), *lowest, *highest);
        return text;
    }

    std::vector<double> ratios (const std::vector<double>& work, const std::vector<double>& base)
    {
        std::vector<double> result;

        for (size_t i = 0; i < std::min (work.size(), base.size()); ++i)
            if (work[i] > 0 && base[i] > 0)
                result.push_back (work[i] / base[i]);

        return result;
    }
} // namespace

int main (int argc, char** argv)
{
    const auto numFiles = argc > 1 ? std::atoi (argv[1]) : 1000;
    const auto runs = argc > 2 ? std::atoi (argv[2]) : 5;

    if (getDisplay() == nullptr)
    {
        std::fprintf (stderr, "SorvaneMapWindowBench: no X display\n");
        return 1;
    }

    const juce::TemporaryFile tempFolder;
    const auto folder = tempFolder.getFile().getChildFile ("Tones");
    writeFolder (folder, numFiles);

    const std::string batch = SORVANE_BATCH_PROGRAM, window = SORVANE_MAP_PROGRAM, bare = BARE_WINDOW_PROGRAM;
    const auto path = folder.getFullPathName().toStdString();
    std::vector<double> bareShown, batchFiles, reference, batchPitch, drawn, painted, heardPitch, gaps;
    std::map<std::string, std::vector<double>> moments;
    std::vector<double> shown;
    juce::Random random (42);

    for (int i = 0; i < runs; ++i)
    {
        // The programs of one run in an order of its own, so that each meets the machine as the
        // others do.
        std::vector<int> order { 0, 1, 2, 3, 4 };
        std::shuffle (order.begin(), order.end(), std::mt19937 ((unsigned) random.nextInt()));
        WindowRun files, pitch;
        double bareSeconds = -1, filesSeconds = -1;

        for (auto program : order)
        {
            if (program == 0)
                bareSeconds = bareWindowSeconds (bare);
            else if (program == 1)
                filesSeconds = secondsOf ({ batch, "--map=files", "--no-pitch-check", "--dry-run", "--quiet", path });
            else if (program == 2)
                batchPitch.push_back (secondsOf ({ batch, "--map=pitch", "--dry-run", "--quiet", path }));
            else if (program == 3)
                files = runWindow (window, folder, "--map=files");
            else
                pitch = runWindow (window, folder, "--map=pitch");
        }

        bareShown.push_back (bareSeconds);
        batchFiles.push_back (filesSeconds);
        reference.push_back (bareSeconds > 0 ? bareSeconds + filesSeconds : -1);
        drawn.push_back (files.drawn);
        painted.push_back (files.moments.count ("map-painted") > 0 ? files.moments["map-painted"] : -1);
        shown.push_back (files.shown);
        heardPitch.push_back (pitch.heard);
        gaps.push_back (std::max (files.longestGapMs, pitch.longestGapMs));

        for (auto& [name, seconds] : files.moments)
            moments[name].push_back (seconds);
    }

    std::printf ("%d files, %d runs interleaved: medians (lowest to highest)\n", numFiles, runs);
    std::printf ("  bare window shown: %s s; sorvane-batch --map=files --no-pitch-check --dry-run: %s s\n",
                 spread (bareShown, "%.3f").c_str(),
                 spread (batchFiles, "%.3f").c_str());
    std::printf ("  map drawn from names and chunks: %s s, against the bare window plus the dry run: %s s\n",
                 spread (drawn, "%.3f").c_str(),
                 spread (reference, "%.3f").c_str());
    std::printf ("    ratio %s (goal 1.5); against the dry run alone %s\n",
                 spread (ratios (drawn, reference), "%.2fx").c_str(),
                 spread (ratios (drawn, batchFiles), "%.2fx").c_str());
    std::printf ("  the window's first paint after it: %s s, ratio %s\n",
                 spread (painted, "%.3f").c_str(),
                 spread (ratios (painted, reference), "%.2fx").c_str());
    std::printf ("  every pitch heard: %s s; sorvane-batch --map=pitch --dry-run: %s s; ratio %s (goal 1.2)\n",
                 spread (heardPitch, "%.3f").c_str(),
                 spread (batchPitch, "%.3f").c_str(),
                 spread (ratios (heardPitch, batchPitch), "%.2fx").c_str());
    std::printf ("  longest wait of the message thread's timers while heard: %.1f ms (worst run; goal under 50)\n",
                 *std::max_element (gaps.begin(), gaps.end()));

    // Where the time to the first map went, by the window's own moments (--map=files).
    std::vector<std::pair<double, std::string>> byTime { { median (shown), "window shown" } };

    for (auto& [name, seconds] : moments)
        byTime.push_back ({ median (seconds), name });

    std::sort (byTime.begin(), byTime.end());
    std::printf ("  the map window's moments from its launch (--map=files, medians):");

    for (auto& [seconds, name] : byTime)
        std::printf (" %s %.3f s;", name.c_str(), seconds);

    std::printf ("\n");
    return 0;
}
