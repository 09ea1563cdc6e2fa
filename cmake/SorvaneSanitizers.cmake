# SPDX-License-Identifier: GPL-3.0-or-later
# The checked builds: everything under AddressSanitizer and UndefinedBehaviorSanitizer
# (SORVANE_SANITIZE), or the fuzz build (SORVANE_FUZZ, tests/fuzz), clang's libFuzzer under both,
# which builds only the code that reads outside input, on juce_core, and the fuzz targets.
if(SORVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(SORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "SORVANE_FUZZ needs clang's libFuzzer: configure with CC=clang CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g)
    add_link_options(-fsanitize=address,undefined)
endif()
