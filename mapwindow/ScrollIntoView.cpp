// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScrollIntoView.h"

namespace sorvane
{
    // The position along one axis that shows [start, end) in a view of this size from position.
    static int bringIntoView (int position, int size, int start, int end)
    {
        constexpr int margin = 4;

        if (start - margin < position || end - start > size)
            return juce::jmax (0, start - margin);

        if (end + margin > position + size)
            return end + margin - size;

        return position;
    }

    void scrollIntoView (juce::Component& component)
    {
        for (auto* child = &component; child != nullptr; child = child->getParentComponent())
        {
            auto* viewport = child->findParentComponentOfClass<juce::Viewport>();

            if (viewport == nullptr)
                return;

            auto* viewed = viewport->getViewedComponent();

            if (viewed == nullptr || ! viewed->isParentOf (&component))
                return;

            const auto area = viewed->getLocalArea (&component, component.getLocalBounds());
            const auto view = viewport->getViewArea();
            viewport->setViewPosition (bringIntoView (view.getX(), view.getWidth(), area.getX(), area.getRight()),
                                       bringIntoView (view.getY(), view.getHeight(), area.getY(), area.getBottom()));
            child = viewport;
        }
    }
} // namespace sorvane
