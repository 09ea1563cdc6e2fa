#pragma once

// sorvane-batch as a whole: its command line and the run over the folders it names.
#include "BatchRun.h"
#include "CommandLine.h"
