# SPDX-License-Identifier: GPL-3.0-or-later
# The JUCE modules, each compiled once into one of two static libraries: juce_core alone, for the
# code and programs that need no GUI, and the GUI modules on top of it. Everything else links one
# of them and inherits the modules' include paths, definitions and system libraries.
set(sorvaneJuceDefinitions
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    # Debug builds would otherwise print the framework's version on standard error at start-up.
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1)

# The framework's module targets hand their sources to whoever links them, dependencies included.
# juce_core's sources are taken into SorvaneJuceCore here, and then no longer handed on, so that
# the GUI library built on it does not compile them a second time.
get_target_property(juceCoreSources juce_core INTERFACE_SOURCES)
add_library(SorvaneJuceCore STATIC ${juceCoreSources})
set_property(TARGET juce_core PROPERTY INTERFACE_SOURCES "")
target_link_libraries(SorvaneJuceCore
    PRIVATE
        juce::juce_core
    PUBLIC
        juce::juce_recommended_config_flags)

if(NOT SORVANE_FUZZ) # the fuzz build has no GUI
add_library(SorvaneJuceGui STATIC)
target_link_libraries(SorvaneJuceGui
    PRIVATE
        juce::juce_data_structures
        juce::juce_events
        juce::juce_graphics
        juce::juce_gui_basics
    PUBLIC
        SorvaneJuceCore)
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(SorvaneJuceGui PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
endif()

# The audio-format readers, for the mapped modes' reading of notes from sample files: WAV, AIFF and
# FLAC. Debian's framework leaves out its own copy of libFLAC, so the reader is built on the
# system's, linked statically so that no program needs a library more at run time (on Windows,
# the one cmake/SorvaneWindows.cmake cross-builds from Debian's source); none of the other codecs.
add_library(SorvaneJuceAudioFormats STATIC)
target_link_libraries(SorvaneJuceAudioFormats
    PRIVATE
        juce::juce_audio_basics
        juce::juce_audio_formats
    PUBLIC
        SorvaneJuceCore)
if(WIN32)
    target_link_libraries(SorvaneJuceAudioFormats PUBLIC SorvaneWindowsFlac)
else()
    find_path(SORVANE_FLAC_INCLUDE_DIR FLAC/stream_decoder.h REQUIRED)
    find_library(SORVANE_FLAC_LIBRARY NAMES libFLAC.a REQUIRED)
    # Debian's libFLAC reads Ogg FLAC too, so its static library needs libogg's.
    find_library(SORVANE_OGG_LIBRARY NAMES libogg.a REQUIRED)
    target_include_directories(SorvaneJuceAudioFormats SYSTEM PRIVATE "${SORVANE_FLAC_INCLUDE_DIR}")
    target_link_libraries(SorvaneJuceAudioFormats PUBLIC "${SORVANE_FLAC_LIBRARY}" "${SORVANE_OGG_LIBRARY}" m)
endif()
set(sorvaneJuceAudioFormatsDefinitions
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_FLAC=1
    JUCE_INCLUDE_FLAC_CODE=0
    FLAC__NO_DLL
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0)
target_compile_definitions(SorvaneJuceAudioFormats PUBLIC ${sorvaneJuceAudioFormatsDefinitions})
# The FLAC reader scales each decoded sample by shifting it left (FlacReader::useSamples), negative
# ones too: C++17 leaves that undefined, C++20 defines it as the multiplication every compiler
# makes of it. The checked builds let it pass there, and check the rest.
if(SORVANE_SANITIZE OR SORVANE_FUZZ)
    target_compile_options(SorvaneJuceAudioFormats PRIVATE -fno-sanitize=shift-base)
endif()

# The audio devices, for Sorvane Map's audition alone: ALSA on Linux, and JACK where its library is
# there at run time (the framework loads it itself, so only its headers are needed here); WASAPI
# and DirectSound on Windows. The module's own sources alone are taken, as its dependencies are
# compiled into the libraries above already.
if(NOT SORVANE_FUZZ)
get_target_property(juceAudioDevicesSources juce_audio_devices INTERFACE_SOURCES)
add_library(SorvaneJuceAudioDevices STATIC ${juceAudioDevicesSources})
target_include_directories(SorvaneJuceAudioDevices PRIVATE
    $<TARGET_PROPERTY:juce::juce_audio_devices,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(SorvaneJuceAudioDevices
    PRIVATE
        $<TARGET_PROPERTY:juce::juce_audio_devices,INTERFACE_COMPILE_DEFINITIONS>
    PUBLIC
        JUCE_USE_WINRT_MIDI=0)
target_link_libraries(SorvaneJuceAudioDevices PUBLIC SorvaneJuceGui SorvaneJuceAudioFormats)
if(WIN32)
    target_link_libraries(SorvaneJuceAudioDevices PUBLIC winmm ole32 uuid)
else()
    find_package(ALSA REQUIRED)
    target_link_libraries(SorvaneJuceAudioDevices PUBLIC ALSA::ALSA)
    find_path(SORVANE_JACK_INCLUDE_DIR jack/jack.h)
    if(SORVANE_JACK_INCLUDE_DIR)
        target_compile_definitions(SorvaneJuceAudioDevices PUBLIC JUCE_JACK=1)
        target_include_directories(SorvaneJuceAudioDevices SYSTEM PRIVATE "${SORVANE_JACK_INCLUDE_DIR}")
    endif()
endif()
endif()

if(WIN32)
    # zlib for juce_core, libpng and libjpeg for juce_graphics (cmake/SorvaneWindows.cmake).
    target_link_libraries(SorvaneJuceCore PUBLIC SorvaneWindowsLibraries)
endif()

foreach(juceLibrary SorvaneJuceCore SorvaneJuceGui SorvaneJuceAudioFormats SorvaneJuceAudioDevices)
    if(NOT TARGET ${juceLibrary})
        continue()
    endif()
    target_compile_definitions(${juceLibrary}
        PUBLIC
            ${sorvaneJuceDefinitions}
        INTERFACE
            $<TARGET_PROPERTY:${juceLibrary},COMPILE_DEFINITIONS>)
    target_include_directories(${juceLibrary}
        INTERFACE
            $<TARGET_PROPERTY:${juceLibrary},INCLUDE_DIRECTORIES>)
    set_target_properties(${juceLibrary} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endforeach()

add_library(sorvane::juce_core ALIAS SorvaneJuceCore)
add_library(sorvane::juce_audio_formats ALIAS SorvaneJuceAudioFormats)
if(TARGET SorvaneJuceGui)
    add_library(sorvane::juce_gui ALIAS SorvaneJuceGui)
    add_library(sorvane::juce_audio_devices ALIAS SorvaneJuceAudioDevices)
endif()
