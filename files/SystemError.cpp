// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemError.h"

#include <system_error>

namespace sorvane
{
    juce::String describeErrno (int errorCode) { return std::generic_category().message (errorCode); }
} // namespace sorvane
