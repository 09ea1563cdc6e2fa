# SPDX-License-Identifier: GPL-3.0-or-later
# Listening to the samples for their pitch, with aubio's pitch detection and transform built from
# Debian's source of aubio (cmake/aubio), fetched once into the build folder. Debian's libaubio
# would bring ffmpeg's codecs into sorvane-batch, which uses none of them, and Windows has no
# aubio at all. sorvane-batch, Sorvane Map and the tests link it; Sorvane's window links no audio
# analysis.
set(fetchDebianSource "${PROJECT_SOURCE_DIR}/scripts/fetch-debian-source.sh")
set(SORVANE_DEBIAN_SOURCES "${PROJECT_BINARY_DIR}/debian-sources")
execute_process(COMMAND "${fetchDebianSource}" "${SORVANE_DEBIAN_SOURCES}" aubio:orig RESULT_VARIABLE fetchResult)
if(NOT fetchResult EQUAL 0)
    message(FATAL_ERROR "Fetching Debian's source of aubio failed")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${fetchDebianSource}")
file(GLOB AUBIO_SOURCE LIST_DIRECTORIES true "${SORVANE_DEBIAN_SOURCES}/aubio-*")
add_subdirectory(cmake/aubio "${PROJECT_BINARY_DIR}/aubio" EXCLUDE_FROM_ALL)
add_library(SorvaneAubio INTERFACE)
target_link_libraries(SorvaneAubio INTERFACE aubio)

add_library(sorvane::aubio ALIAS SorvaneAubio)
