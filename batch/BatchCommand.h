// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// sorvane-batch as a whole: its command line and the run over the folders it names.
#include "BatchRun.h"
#include "CommandLine.h"

namespace sorvane
{
} // namespace sorvane
