# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it builds the Debian package. dpkg-shlibdeps finds the libraries that the
# programs link, but the framework opens the X11 libraries itself at run time, so they are found
# here: every shared-library name written into a window's program that is not already among its
# links is looked up in the package database and added to the package's dependencies, but for
# JACK's, which Sorvane Map does without.
# Expects SORVANE_PROGRAMS, the paths of the built windows' programs.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(loadedPackages "")
foreach(program IN LISTS SORVANE_PROGRAMS)
    file(STRINGS "${program}" namedLibraries REGEX "^lib[A-Za-z0-9_+-]+\\.so\\.[0-9]+$")
    list(REMOVE_DUPLICATES namedLibraries)

    execute_process(COMMAND readelf -d "${program}" OUTPUT_VARIABLE dynamicSection)
    string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" linkedLibraries "${dynamicSection}")

    foreach(library IN LISTS namedLibraries)
        # JACK is used where its library is there, and the program plays through ALSA without it.
        if(library MATCHES "^libjack\\.")
            continue()
        endif()

        string(FIND "${linkedLibraries}" "[${library}]" linkedAt)
        if(NOT linkedAt EQUAL -1)
            continue()
        endif()

        execute_process(COMMAND dpkg-query -S "*/${library}" OUTPUT_VARIABLE owner RESULT_VARIABLE found ERROR_QUIET)
        if(NOT found EQUAL 0)
            message(FATAL_ERROR "No installed package provides ${library}, which ${program} loads at run time")
        endif()

        string(REGEX REPLACE "^([^:,]+).*" "\\1" package "${owner}")
        list(APPEND loadedPackages "${package}")
    endforeach()
endforeach()

list(REMOVE_DUPLICATES loadedPackages)
list(SORT loadedPackages)
list(JOIN loadedPackages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
