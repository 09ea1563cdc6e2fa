// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sorvane
{
    /** The constant preset template (ASCII, 28 lines joined by line feeds, no line feed at the end).
    Its "</groups>" end tag marks where the generated group element is put.
*/
    extern const char* const presetTemplateText;
} // namespace sorvane
