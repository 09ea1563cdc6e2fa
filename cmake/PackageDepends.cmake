# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it builds the Debian package. dpkg-shlibdeps finds the libraries that the
# program links, but the framework opens the X11 libraries itself at run time, so they are found
# here: every shared-library name written into the program that is not already among its links is
# looked up in the package database and added to the package's dependencies.
# Expects SORVANE_PROGRAM, the path of the built program.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

file(STRINGS "${SORVANE_PROGRAM}" namedLibraries REGEX "^lib[A-Za-z0-9_+-]+\\.so\\.[0-9]+$")
list(REMOVE_DUPLICATES namedLibraries)

execute_process(COMMAND readelf -d "${SORVANE_PROGRAM}" OUTPUT_VARIABLE dynamicSection)
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" linkedLibraries "${dynamicSection}")

set(loadedPackages "")
foreach(library IN LISTS namedLibraries)
    string(FIND "${linkedLibraries}" "[${library}]" linkedAt)
    if(NOT linkedAt EQUAL -1)
        continue()
    endif()

    execute_process(COMMAND dpkg-query -S "*/${library}" OUTPUT_VARIABLE owner RESULT_VARIABLE found ERROR_QUIET)
    if(NOT found EQUAL 0)
        message(FATAL_ERROR "No installed package provides ${library}, which the program loads at run time")
    endif()

    string(REGEX REPLACE "^([^:,]+).*" "\\1" package "${owner}")
    list(APPEND loadedPackages "${package}")
endforeach()

list(REMOVE_DUPLICATES loadedPackages)
list(SORT loadedPackages)
list(JOIN loadedPackages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
