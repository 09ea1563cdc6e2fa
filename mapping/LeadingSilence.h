// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The silence recorded before a sample's sound, skipped by its line's start. The mapping's own;
// nothing outside it includes this.
#include "MapOptions.h"
#include "SampleMap.h"
#include "SampleReading.h"

#include <vector>

namespace sorvane
{
    /** Each line whose file's sound starts after some silence plays from just before it, with a
        notice saying so; not where the options keep every sample whole, nor where the musician
        chose its start, nor past the start of its loop.
    */
    void trimLeadingSilence (SampleMap& map, const std::vector<SampleReading>& readings, const MapOptions& options);
} // namespace sorvane
