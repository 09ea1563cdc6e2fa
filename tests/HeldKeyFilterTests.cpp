// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/HeldKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace sorvane;

namespace
{
    // The keys the stand-in keyboard holds down, for the filter to ask about.
    std::set<int> keysDown;

    bool isDownOnTheStandInKeyboard (int keyCode) { return keysDown.count (keyCode) > 0; }

    // The keys whose release on the stand-in keyboard waits to be read.
    std::set<int> releasesWaiting;

    bool isReleaseWaitingOnTheStandInKeyboard (int keyCode) { return releasesWaiting.count (keyCode) > 0; }

    const int returnKey = juce::KeyPress::returnKey, spaceKey = juce::KeyPress::spaceKey;

    /** One thing that happens: a key goes down or up on the keyboard (the framework tells the
        filter that the key state changed, then hands on a press for a key going down), a
        repeat of a held key, a repeat made while the key was held but read after it came up
        (its release waiting behind it, until an up step reads it), a press that another program
        sends without the keyboard (the key is never down), or a box opening (takeKeysHeldNow).
    */
    struct Step
    {
        enum Kind
        {
            down,
            repeat,
            lateRepeat,
            up,
            sent,
            boxOpens
        };

        Kind kind;
        int key;
    };

    /** Runs the steps through a filter and says, for each press it was handed, whether the
        filter let it through ('p') or swallowed it ('-').
    */
    std::string run (const std::vector<Step>& steps)
    {
        keysDown.clear();
        releasesWaiting.clear();
        HeldKeyFilter filter (isDownOnTheStandInKeyboard, isReleaseWaitingOnTheStandInKeyboard);
        std::string through;

        const auto press = [&] (int key)
        {
            filter.keyStateChanged (true, nullptr);
            through += filter.keyPressed (juce::KeyPress (key), nullptr) ? '-' : 'p';
        };

        for (auto& step : steps)
        {
            switch (step.kind)
            {
                case Step::down:
                    keysDown.insert (step.key);
                    press (step.key);
                    break;
                case Step::repeat:
                    press (step.key);
                    break;
                case Step::lateRepeat:
                    if (keysDown.erase (step.key) > 0)
                        releasesWaiting.insert (step.key);

                    press (step.key);
                    break;
                case Step::up:
                    keysDown.erase (step.key);
                    releasesWaiting.erase (step.key);
                    filter.keyStateChanged (false, nullptr);
                    break;
                case Step::sent:
                    press (step.key);
                    filter.keyStateChanged (false, nullptr);
                    break;
                case Step::boxOpens:
                    filter.takeKeysHeldNow();
                    break;
            }
        }

        return through;
    }
} // namespace

TEST (HeldKeyFilter, LetsThroughOnePressPerKeyHoweverLongItIsHeld)
{
    using S = Step;

    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        const char* expected;
    };

    const Case cases[] = {
        { "press and release, twice",
          { { S::down, returnKey }, { S::up, returnKey }, { S::down, returnKey }, { S::up, returnKey } },
          "pp" },
        { "held until it repeats",
          { { S::down, returnKey },
            { S::repeat, returnKey },
            { S::repeat, returnKey },
            { S::up, returnKey },
            { S::down, returnKey } },
          "p--p" },
        { "space and Return each once",
          { { S::down, spaceKey },
            { S::down, returnKey },
            { S::repeat, spaceKey },
            { S::repeat, returnKey },
            { S::up, spaceKey },
            { S::repeat, returnKey },
            { S::down, spaceKey } },
          "pp---p" },
        { "held when a box opens",
          { { S::down, returnKey },
            { S::boxOpens, 0 },
            { S::repeat, returnKey },
            { S::up, returnKey },
            { S::down, returnKey } },
          "p-p" },
        { "pressed only after the box opened",
          { { S::boxOpens, 0 }, { S::down, returnKey }, { S::repeat, returnKey } },
          "p-" },
        { "sent by another program, again and again",
          { { S::sent, returnKey }, { S::sent, returnKey }, { S::sent, spaceKey } },
          "ppp" },
        // The framework can take a sent release for a repeat and say nothing of it: the next
        // sent press is new all the same, since the key was never down.
        { "sent twice with the release unseen", { { S::repeat, returnKey }, { S::repeat, returnKey } }, "pp" },
        // A key held while the program was busy: its last repeats are read after it came up,
        // ahead of its release, and must not press again (the box that the first press opened).
        { "repeats read after the key came up",
          { { S::down, returnKey },
            { S::repeat, returnKey },
            { S::lateRepeat, returnKey },
            { S::lateRepeat, returnKey },
            { S::up, returnKey },
            { S::down, returnKey } },
          "p---p" },
        { "held when a box opens, repeats read late",
          { { S::down, returnKey },
            { S::boxOpens, 0 },
            { S::lateRepeat, returnKey },
            { S::up, returnKey },
            { S::sent, returnKey } },
          "p-p" },
        { "other keys pass untouched",
          { { S::down, 'a' }, { S::repeat, 'a' }, { S::down, juce::KeyPress::tabKey } },
          "ppp" },
    };

    for (auto& c : cases)
        EXPECT_EQ (run (c.steps), c.expected) << c.what;
}

TEST (HeldKeyFilter, KeepsTheKeyStateWhileAUsedKeyIsDown)
{
    keysDown = { returnKey };
    HeldKeyFilter filter (isDownOnTheStandInKeyboard);

    EXPECT_FALSE (filter.keyPressed (juce::KeyPress (returnKey), nullptr));
    EXPECT_TRUE (filter.keyStateChanged (true, nullptr)) << "a control would take the held key's state for a press";
    EXPECT_TRUE (filter.isHoldingUsedKey());

    keysDown.clear();
    EXPECT_FALSE (filter.keyStateChanged (false, nullptr));
    EXPECT_FALSE (filter.isHoldingUsedKey());
}
