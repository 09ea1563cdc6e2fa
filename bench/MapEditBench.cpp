// SPDX-License-Identifier: GPL-3.0-or-later
// Sorvane Map's editing on a map of 1,000 zones, in its real window: the time from an edit (a zone
// left out, as Delete does, the leaving out undone, as Ctrl+Z does, a tuning typed into the inspector)
// until the window has been painted again with the new plan, the map, the table and the
// audition's plan given. The goal is a frame: 16 ms. Needs an X display (the bench script gives
// one). Usage: SorvaneMapEditBench [number of files] [edits]
#include "SampleFileBytes.h"

#include "mapwindow/MapWindowComponent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace sorvane
{
    struct MapWindowEditingTestAccess
    {
        static bool isReady (const MapWindowComponent& window)
        {
            return ! window.folders.empty() && window.isPlanCurrent (*window.folders.front());
        }

        static const MapFolder& getFolder (const MapWindowComponent& window) { return *window.folders.front(); }
        static KeyMapView& getMap (MapWindowComponent& window) { return window.mapView; }
        static void editField (MapWindowComponent& window, ChoiceField field, const juce::String& text)
        {
            window.editField (field, text);
        }

        static void leaveOut (MapWindowComponent& window, const juce::StringArray& files)
        {
            window.leaveOutSelected (files, true);
        }

        static void undo (MapWindowComponent& window) { window.undoEdit (false); }
    };
} // namespace sorvane

namespace
{
    using namespace sorvane;
    using Access = MapWindowEditingTestAccess;
    using Clock = std::chrono::steady_clock;

    void ignoreXErrors();

    // Notes up the keyboard, each in its file's smpl chunk, twenty takes a note: a thousand zones.
    void writeFolder (const juce::File& folder, int numFiles)
    {
        folder.createDirectory();

        for (int i = 0; i < numFiles; ++i)
        {
            const auto note = 36 + i % 50;
            const auto bytes = SampleFileBytes::wavFile ({ SampleFileBytes::wavFormatChunk(),
                                                           SampleFileBytes::wavDataChunk (2205),
                                                           SampleFileBytes::wavSamplerChunk ((unsigned) note) });
            const auto name =
                "Tone " + juce::String (i).paddedLeft ('0', 4) + " rr" + juce::String (i / 50 + 1) + ".wav";
            folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
        }
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    double percentile (std::vector<double> values, double p)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[std::min (values.size() - 1, (size_t) (p * (double) values.size()))];
    }
} // namespace

int main (int argc, char** argv)
{
    const auto numFiles = argc > 1 ? std::atoi (argv[1]) : 1000;
    const auto edits = argc > 2 ? std::atoi (argv[2]) : 60;
    // A program gets no X error handler from the framework, and Xlib's default one ends it at the
    // first harmless error (such as an unknown atom under a bare Xvfb), as the GUI tests find.
    ignoreXErrors();
    const juce::ScopedJuceInitialiser_GUI gui;

    const juce::TemporaryFile tempFolder;
    const auto folder = tempFolder.getFile().getChildFile ("Tones");
    writeFolder (folder, numFiles);

    MapOptions options;
    options.mode = MapMode::files;
    options.checkPitch = false;
    juce::DocumentWindow window ("Sorvane Map", juce::Colours::black, 0);
    auto* map = new MapWindowComponent (options, false);
    window.setContentOwned (map, true);
    window.setVisible (true);
    map->openFolders ({ folder });

    const auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };
    const auto until = juce::Time::getMillisecondCounter() + 60000;

    while (! Access::isReady (*map) && juce::Time::getMillisecondCounter() < until)
        pump (20);

    if (! Access::isReady (*map) || window.getPeer() == nullptr)
    {
        std::fprintf (stderr, "SorvaneMapEditBench: the folder was not read\n");
        return 1;
    }

    auto& peer = *window.getPeer();
    auto& keys = Access::getMap (*map);
    keys.grabKeyboardFocus();
    pump (200);
    std::printf ("%d zones on the map\n", (int) Access::getFolder (*map).plan.lines.size());

    // Each edit timed from the key to the window painted again.
    const auto timed = [&] (const std::function<void()>& edit)
    {
        peer.performAnyPendingRepaintsNow();
        const auto start = Clock::now();
        edit();
        peer.performAnyPendingRepaintsNow();
        const auto ms = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
        pump (5);
        return ms;
    };

    std::vector<double> leftOut, undone, tuned;
    juce::Random random (7);

    for (int i = 0; i < edits; ++i)
    {
        const auto& lines = Access::getFolder (*map).plan.lines;
        const auto file = lines[(size_t) random.nextInt ((int) lines.size())].entry.fileName;
        keys.setSelectedFiles ({ file });
        leftOut.push_back (timed ([&] { Access::leaveOut (*map, { file }); }));
        undone.push_back (timed ([&] { Access::undo (*map); }));
        keys.setSelectedFiles ({ file });
        tuned.push_back (timed ([&] { Access::editField (*map, ChoiceField::tuning, juce::String (i % 20 - 10)); }));
    }

    // The heaviest: every zone selected, and a tuning typed for them all.
    std::vector<double> tunedAll;
    juce::StringArray all;

    for (auto& line : Access::getFolder (*map).plan.lines)
        all.add (line.entry.fileName);

    for (int i = 0; i < juce::jmax (1, edits / 6); ++i)
    {
        keys.setSelectedFiles (all);
        tunedAll.push_back (timed ([&] { Access::editField (*map, ChoiceField::tuning, juce::String (i % 20 - 10)); }));
    }

    for (auto& [name, times] : { std::pair<const char*, std::vector<double>&> { "a zone left out", leftOut },
                                 { "the leaving out undone", undone },
                                 { "a tuning typed in the inspector", tuned },
                                 { "a tuning typed for all of them selected", tunedAll } })
        std::printf ("  %s, redrawn: median %.2f ms, 90th percentile %.2f ms, worst %.2f ms (goal 16)\n",
                     name,
                     median (times),
                     percentile (times, 0.9),
                     *std::max_element (times.begin(), times.end()));

    return 0;
}

// Last, as Xlib's macros (KeyPress among them) would stand for the framework's names above.
#include <X11/Xlib.h>

namespace
{
    void ignoreXErrors()
    {
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }
} // namespace
