# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings in the program's own code are errors; the framework's and aubio's are their own.
add_library(SorvaneWarnings INTERFACE)
add_library(sorvane::warnings ALIAS SorvaneWarnings)
target_compile_options(SorvaneWarnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
