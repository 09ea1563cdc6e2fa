# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's tests beyond the unit tests. They share the Wine session's one display, so
# those that show windows never run side by side.

# The dialog in-process, on the Wine session's display: its controls, layout, boxes and painting
# with the framework's Windows code. Browse and the opener are left to the end-to-end test.
add_executable(SorvaneGuiTests
    DialogComponentTests.cpp
    GuiTestMain.cpp
    MapWindowKeyboardTests.cpp
    ModalBoxWatcher.cpp
    SampleFileBytes.cpp
    TestHelpers.cpp)
target_link_libraries(SorvaneGuiTests PRIVATE sorvane::dialog sorvane::map_window sorvane::warnings GTest::gtest)
gtest_discover_tests(SorvaneGuiTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK wine-display)

# sorvane-batch's command line and its mapping by notes, read in-process.
add_executable(SorvaneBatchCommandLineTests
    BatchCommandLineTests.cpp
    PitchDetectionTests.cpp
    SampleFileBytes.cpp
    SampleFileNoteTests.cpp
    SampleMapTests.cpp
    SynthesisedSounds.cpp
    TestHelpers.cpp)
target_link_libraries(SorvaneBatchCommandLineTests PRIVATE sorvane::batch sorvane::map_command_line sorvane::warnings GTest::gtest GTest::gtest_main)
gtest_discover_tests(SorvaneBatchCommandLineTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
# The man page beside the test program, which checks it against the help and the parser.
configure_file("${PROJECT_SOURCE_DIR}/resources/man/sorvane-batch.1" "${CMAKE_CURRENT_BINARY_DIR}/sorvane-batch.1" COPYONLY)

# The bytes that the Linux build's sorvane-batch and this build's sorvane-batch.exe write for the
# same folder, whose name reaches the Windows program as UTF-16; and a read-only preset kept.
set(SORVANE_LINUX_BUILD_DIR "${PROJECT_SOURCE_DIR}/build" CACHE PATH "The Linux build whose preset bytes the Windows build is compared with")
add_test(NAME Windows.BatchWritesTheLinuxBytesAndKeepsReadOnlyPresets
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/same-bytes.sh"
            "${SORVANE_LINUX_BUILD_DIR}/sorvane-batch" "${SORVANE_WINE_PREFIX}" $<TARGET_FILE:SorvaneBatch>
            "${SORVANE_LINUX_BUILD_DIR}/tests/SorvaneWriteTones")
set_tests_properties(Windows.BatchWritesTheLinuxBytesAndKeepsReadOnlyPresets PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# The presets sorvane-batch.exe writes, and what it says, from folders shaped beyond their names:
# choices kept, a kit of layers and hats, silence trimmed, loops found and mended, and imports;
# byte for byte as the Linux build's.
add_test(NAME Windows.BatchShapesFoldersAsLinuxDoes
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/same-features.sh"
            "${SORVANE_LINUX_BUILD_DIR}/sorvane-batch" "${SORVANE_LINUX_BUILD_DIR}/tests/SorvaneWriteTones"
            "${SORVANE_WINE_PREFIX}" $<TARGET_FILE:SorvaneBatch>)
set_tests_properties(Windows.BatchShapesFoldersAsLinuxDoes PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)

# What sorvane-batch.exe renders from a folder of tones and from a preset: within -90 dB of what
# the Linux build renders from the same tones, its largest difference against the peak.
add_test(NAME Windows.BatchRendersWhatLinuxRenders
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/same-render.sh"
            "${SORVANE_LINUX_BUILD_DIR}/sorvane-batch" "${SORVANE_LINUX_BUILD_DIR}/tests/SorvaneWriteTones"
            "${SORVANE_WINE_PREFIX}" $<TARGET_FILE:SorvaneBatch> "${CMAKE_CURRENT_BINARY_DIR}/artefacts/same-render")
set_tests_properties(Windows.BatchRendersWhatLinuxRenders PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# The real program in its window, driven from outside.
add_test(NAME Windows.EndToEndCreatesPresetFromTheWindow
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/end-to-end.sh"
            "${SORVANE_WINE_PREFIX}" $<TARGET_FILE:Sorvane> "${CMAKE_CURRENT_SOURCE_DIR}/fixtures" "${CMAKE_CURRENT_BINARY_DIR}/artefacts/end-to-end")
set_tests_properties(Windows.EndToEndCreatesPresetFromTheWindow PROPERTIES TIMEOUT 240 RESOURCE_LOCK wine-display)

# The real program used for many rounds in one run, counting every press, as tests/soak.sh does
# on Linux.
add_test(NAME Windows.SoakEveryPressCountsOnce
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/soak.sh"
            "${SORVANE_WINE_PREFIX}" $<TARGET_FILE:Sorvane> "${CMAKE_CURRENT_BINARY_DIR}/artefacts/soak")
set_tests_properties(Windows.SoakEveryPressCountsOnce PROPERTIES TIMEOUT 600 RESOURCE_LOCK wine-display)

# Sorvane Map's window is being built: until it closes on Alt+F4 and Ctrl+Q and writes presets on
# Ctrl+S, the tests below end it by its id after it has shown its window, and the test of its
# Create reports itself skipped. Switch this ON once it does (a plain default rather than a cached
# option, so that switching it here reaches every build).
if(NOT DEFINED SORVANE_MAP_WINDOW_READY)
    set(SORVANE_MAP_WINDOW_READY ON)
endif()
set(mapWindowReady $<IF:$<BOOL:${SORVANE_MAP_WINDOW_READY}>,ON,OFF>)

# The installer and the zip: made, installed silently, both windows started, uninstalled
# silently.
add_test(NAME Windows.InstallerInstallsStartsAndUninstallsCleanly
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/installer.sh" "${SORVANE_WINE_PREFIX}" "${PROJECT_BINARY_DIR}" ${mapWindowReady})
set_tests_properties(Windows.InstallerInstallsStartsAndUninstallsCleanly PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine-display)

# Sorvane Map opened on a folder given on its command line: its window shows and paints, and
# closes with status 0.
add_test(NAME Windows.MapWindowOpensOnAFolderGivenAsArgument
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/map-window.sh" ${mapWindowReady}
            "${SORVANE_WINE_PREFIX}" $<TARGET_FILE:SorvaneMap> "${CMAKE_CURRENT_BINARY_DIR}/artefacts/map-window")
set_tests_properties(Windows.MapWindowOpensOnAFolderGivenAsArgument PROPERTIES TIMEOUT 120 RESOURCE_LOCK wine-display)

# Sorvane Map's Create (Ctrl+S) writes the bytes that the Linux build's sorvane-batch writes with
# the same options.
add_test(NAME Windows.MapWindowCreatesTheLinuxBytes
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/map-same-bytes.sh" ${mapWindowReady}
            "${SORVANE_LINUX_BUILD_DIR}/sorvane-batch" "${SORVANE_LINUX_BUILD_DIR}/tests/SorvaneWriteTones"
            "${SORVANE_WINE_PREFIX}" $<TARGET_FILE:SorvaneMap> "${CMAKE_CURRENT_BINARY_DIR}/artefacts/map-same-bytes")
set_tests_properties(Windows.MapWindowCreatesTheLinuxBytes PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK wine-display)

# A click on a key of SorvaneMap.exe's drawn keyboard is heard: Wine's ALSA driver plays its
# audio device into ALSA's file plugin, as a sound card of the test's own.
add_test(NAME Windows.MapWindowAClickOnAKeyIsHeard
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/map-audition.sh"
            "${SORVANE_WINE_PREFIX}" $<TARGET_FILE:SorvaneMap> "${SORVANE_LINUX_BUILD_DIR}/tests/SorvaneWriteTones"
            "${CMAKE_CURRENT_BINARY_DIR}/artefacts/map-audition")
set_tests_properties(Windows.MapWindowAClickOnAKeyIsHeard PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK wine-display)

# A sample left out in SorvaneMap.exe's window: the choices file its Create writes gives the same
# preset bytes through sorvane-batch.exe and the Linux build's sorvane-batch, and through the
# window opened on the folder again.
add_test(NAME Windows.MapWindowChoicesGiveTheBatchBytes
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/map-choices.sh" ${mapWindowReady}
            "${SORVANE_LINUX_BUILD_DIR}/sorvane-batch" "${SORVANE_LINUX_BUILD_DIR}/tests/SorvaneWriteTones"
            "${SORVANE_WINE_PREFIX}" $<TARGET_FILE:SorvaneMap> $<TARGET_FILE:SorvaneBatch>
            "${CMAKE_CURRENT_BINARY_DIR}/artefacts/map-choices")
set_tests_properties(Windows.MapWindowChoicesGiveTheBatchBytes PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK wine-display)

# An SFZ file named on SorvaneMap.exe's command line: Ctrl+S writes the bytes sorvane-batch.exe
# --import and the Linux build's sorvane-batch --import write, and again once the file has changed.
add_test(NAME Windows.MapWindowImportsWhatTheBatchImports
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/map-import.sh" ${mapWindowReady}
            "${SORVANE_LINUX_BUILD_DIR}/sorvane-batch" "${SORVANE_LINUX_BUILD_DIR}/tests/SorvaneWriteTones"
            "${SORVANE_WINE_PREFIX}" $<TARGET_FILE:SorvaneMap> $<TARGET_FILE:SorvaneBatch>
            "${CMAKE_CURRENT_BINARY_DIR}/artefacts/map-import")
set_tests_properties(Windows.MapWindowImportsWhatTheBatchImports PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK wine-display)
