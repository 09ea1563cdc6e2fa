# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds 64-bit Windows programs with Debian's MinGW-w64 compilers.
#
# The posix-threads variant of the compilers is used (Debian's default alternative is the win32
# one), and the C and C++ runtimes and winpthread are linked statically, so that a program
# imports nothing but the DLLs that come with Windows.
#
#     cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# SORVANE_WINDOWS_DEPS is the prefix holding the libraries cross-built by
# scripts/build-windows-deps.sh; it is searched like the compilers' own sysroot.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingwTriplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingwTriplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingwTriplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingwTriplet}-windres)

# Passed on to the compiler checks, which read this file again in folders of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SORVANE_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriplet})
if(SORVANE_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH "${SORVANE_WINDOWS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The framework is the host's: its CMake package is source only (the modules are compiled into
# each program, and the host's juceaide works for a cross build), so it is found outside the
# sysroot.
if(NOT JUCE_DIR)
    file(GLOB juceConfigDirs /usr/lib/*/cmake/JUCE-* /usr/lib/cmake/JUCE-* /usr/local/lib/cmake/JUCE-*)
    if(juceConfigDirs)
        list(GET juceConfigDirs 0 juceConfigDir)
        set(JUCE_DIR "${juceConfigDir}" CACHE PATH "Folder holding JUCEConfig.cmake")
    endif()
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
