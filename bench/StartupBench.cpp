// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the program against a bare framework window built with the same flags that draws
// one line of text: the time from launch until the window is mapped, and the resident memory once
// it sits idle; and Sorvane Map's against Sorvane's, with the peak memory until each window shows.
// Also the
// cost of making the dialog again and again, and how often the logo gets decoded while doing so.
// Needs an X display without a window manager (the bench script provides one).

#include "dialog/DialogComponent.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <fstream>
#include <string>
#include <sys/select.h>
#include <unistd.h>

using namespace sorvane;

namespace
{
    struct Launch
    {
        double secondsToMap = 0.0;
        double peakKilobytesToMap = 0.0;
        double residentKilobytes = 0.0;
    };

    // A figure of /proc/<pid>/status in kB: VmRSS (resident now) or VmHWM (the peak so far).
    double statusKilobytesOf (pid_t pid, const std::string& field)
    {
        std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind (field + ":", 0) == 0)
                return std::stod (line.substr (field.size() + 1));

        return 0.0;
    }

    bool waitForMappedWindow (Display* display, const std::string& title, std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const auto fd = ConnectionNumber (display);

        while (std::chrono::steady_clock::now() < deadline)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type != MapNotify)
                    continue;

                // The framework writes the title as UTF8_STRING, which XFetchName does not read.
                XTextProperty name {};
                const bool matches = XGetWMName (display, event.xmap.window, &name) != 0 && name.value != nullptr
                                     && title == std::string (reinterpret_cast<const char*> (name.value), name.nitems);
                XFree (name.value);

                if (matches)
                    return true;
            }

            fd_set readable;
            FD_ZERO (&readable);
            FD_SET (fd, &readable);
            timeval wait { 0, 10000 };
            select (fd + 1, &readable, nullptr, nullptr, &wait);
        }

        return false;
    }

    // One connection for the whole run: the X server resets whenever its last client goes, and a
    // connection opened during a reset fails.
    Display* getDisplay()
    {
        static Display* display = []
        {
            auto* d = XOpenDisplay (nullptr);

            if (d != nullptr)
                XSelectInput (d, DefaultRootWindow (d), SubstructureNotifyMask);

            return d;
        }();

        return display;
    }

    Launch launch (const char* program, const std::string& title)
    {
        Launch result;
        auto* display = getDisplay();

        if (display == nullptr)
            return result;

        // Forget the events of earlier launches.
        XSync (display, True);

        const ProcessLaunch launch ({ program });
        const auto start = std::chrono::steady_clock::now();
        RunningProcess process (launch);

        if (process.hasStarted() && waitForMappedWindow (display, title, std::chrono::seconds (20)))
        {
            result.secondsToMap = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            result.peakKilobytesToMap = statusKilobytesOf (process.getId(), "VmHWM");
            ::sleep (1); // let it settle into idling
            result.residentKilobytes = statusKilobytesOf (process.getId(), "VmRSS");
        }

        process.end();

        return result;
    }

    // Sorvane and the bare window launched in turn, the order changing each time, so that both meet
    // the machine in the same state. The benchmark's time is Sorvane's to its mapped window; the
    // bare window's, and the resident memory of both, are counters.
    void startUp (benchmark::State& state)
    {
        double bareSeconds = 0.0, sorvaneKilobytes = 0.0, bareKilobytes = 0.0;
        int launches = 0;

        for (auto _ : state)
        {
            Launch sorvane, bare;

            if (launches % 2 == 0)
            {
                sorvane = launch (SORVANE_PROGRAM, "Sorvane");
                bare = launch (BARE_WINDOW_PROGRAM, "BareJuceWindow");
            }
            else
            {
                bare = launch (BARE_WINDOW_PROGRAM, "BareJuceWindow");
                sorvane = launch (SORVANE_PROGRAM, "Sorvane");
            }

            if (sorvane.secondsToMap <= 0.0 || bare.secondsToMap <= 0.0)
            {
                state.SkipWithError ("a window never appeared");
                break;
            }

            state.SetIterationTime (sorvane.secondsToMap);
            bareSeconds += bare.secondsToMap;
            sorvaneKilobytes += sorvane.residentKilobytes;
            bareKilobytes += bare.residentKilobytes;
            ++launches;
        }

        if (launches > 0)
        {
            state.counters["bareWindow"] = bareSeconds * 1000.0 / launches;
            state.counters["rss_kB"] = sorvaneKilobytes / launches;
            state.counters["bareWindow_rss_kB"] = bareKilobytes / launches;
        }
    }

    // Sorvane Map and Sorvane launched in turn in the same way. The benchmark's time is Sorvane
    // Map's to its mapped window; Sorvane's, and the peak and idle memory of both, are counters.
    void mapStartUp (benchmark::State& state)
    {
        double sorvaneSeconds = 0.0, mapPeak = 0.0, sorvanePeak = 0.0, mapIdle = 0.0, sorvaneIdle = 0.0;
        int launches = 0;

        for (auto _ : state)
        {
            Launch map, sorvane;

            if (launches % 2 == 0)
            {
                map = launch (SORVANE_MAP_PROGRAM, "Sorvane Map");
                sorvane = launch (SORVANE_PROGRAM, "Sorvane");
            }
            else
            {
                sorvane = launch (SORVANE_PROGRAM, "Sorvane");
                map = launch (SORVANE_MAP_PROGRAM, "Sorvane Map");
            }

            if (map.secondsToMap <= 0.0 || sorvane.secondsToMap <= 0.0)
            {
                state.SkipWithError ("a window never appeared");
                break;
            }

            state.SetIterationTime (map.secondsToMap);
            sorvaneSeconds += sorvane.secondsToMap;
            mapPeak += map.peakKilobytesToMap;
            sorvanePeak += sorvane.peakKilobytesToMap;
            mapIdle += map.residentKilobytes;
            sorvaneIdle += sorvane.residentKilobytes;
            ++launches;
        }

        if (launches > 0)
        {
            state.counters["sorvane"] = sorvaneSeconds * 1000.0 / launches;
            state.counters["peak_kB"] = mapPeak / launches;
            state.counters["sorvane_peak_kB"] = sorvanePeak / launches;
            state.counters["rss_kB"] = mapIdle / launches;
            state.counters["sorvane_rss_kB"] = sorvaneIdle / launches;
        }
    }

    // Making a dialog after the first one costs far less than decoding the logo once, because the
    // image cache hands the decoded logo back.
    void dialogConstruction (benchmark::State& state)
    {
        for (auto _ : state)
        {
            DialogComponent dialog;
            benchmark::DoNotOptimize (&dialog);
        }
    }

    void logoDecodeAlone (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (juce::ImageFileFormat::loadFrom (logoPngData, logoPngDataSize));
    }

    BENCHMARK (startUp)->Iterations (8)->UseManualTime()->Unit (benchmark::kMillisecond);
    BENCHMARK (mapStartUp)->Iterations (8)->UseManualTime()->Unit (benchmark::kMillisecond);
    BENCHMARK (dialogConstruction)->Unit (benchmark::kMicrosecond);
    BENCHMARK (logoDecodeAlone)->Unit (benchmark::kMicrosecond);
} // namespace

BenchProgram benchProgram()
{
    BenchProgram program;
    // The dialog's benchmarks need the framework's GUI for as long as they run.
    program.setUp = [] (const juce::File&) { return std::make_shared<juce::ScopedJuceInitialiser_GUI>(); };
    program.printFigures = [] (const RecordingReporter& reporter)
    {
        const std::string startUp = "startUp/iterations:8/manual_time";
        reporter.printRatio ("time to mapped window", startUp, startUp + "/bareWindow", "bare window", "within 1.05x");
        reporter.printRatio ("resident memory idle",
                             startUp + "/rss_kB",
                             startUp + "/bareWindow_rss_kB",
                             "bare window",
                             "within 1.1x",
                             "kB");

        const std::string mapStartUp = "mapStartUp/iterations:8/manual_time";
        reporter.printRatio (
            "Sorvane Map's time to mapped window", mapStartUp, mapStartUp + "/sorvane", "Sorvane", "(none)");
        reporter.printRatio ("Sorvane Map's peak memory until mapped",
                             mapStartUp + "/peak_kB",
                             mapStartUp + "/sorvane_peak_kB",
                             "Sorvane",
                             "(none)",
                             "kB");
        reporter.printRatio ("Sorvane Map's resident memory idle",
                             mapStartUp + "/rss_kB",
                             mapStartUp + "/sorvane_rss_kB",
                             "Sorvane",
                             "(none)",
                             "kB");

        const auto dialog = reporter.median ("dialogConstruction");
        const auto decode = reporter.median ("logoDecodeAlone");

        if (dialog > 0 && decode > 0)
            std::printf (
                "  making a dialog: %.1f us; decoding the logo once: %.1f us (a dialog costs %.2fx one decode)\n",
                dialog,
                decode,
                dialog / decode);
    };
    return program;
}
