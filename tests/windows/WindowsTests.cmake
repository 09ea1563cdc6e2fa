# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's tests beyond the unit tests. They share the Wine session's one display, so
# those that show windows never run side by side.

# The dialog in-process, on the Wine session's display: its controls, layout, boxes and painting
# with the framework's Windows code. Browse and the opener are left to the end-to-end test.
add_executable(SorvaneGuiTests DialogComponentTests.cpp GuiTestMain.cpp ModalBoxWatcher.cpp TestHelpers.cpp)
target_link_libraries(SorvaneGuiTests PRIVATE sorvane::app sorvane::warnings GTest::gtest)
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
target_link_libraries(SorvaneBatchCommandLineTests PRIVATE sorvane::batch sorvane::warnings GTest::gtest GTest::gtest_main)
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

# The installer and the zip: made, installed silently, started, uninstalled silently.
add_test(NAME Windows.InstallerInstallsStartsAndUninstallsCleanly
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/windows/installer.sh" "${SORVANE_WINE_PREFIX}" "${PROJECT_BINARY_DIR}")
set_tests_properties(Windows.InstallerInstallsStartsAndUninstallsCleanly PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine-display)
