# SPDX-License-Identifier: GPL-3.0-or-later
# GoogleTest compiled by the cross compiler from the sources in Debian's googletest package
# (which also defines the GTest::gtest and GTest::gtest_main names).
set(SORVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory("${SORVANE_GOOGLETEST_SOURCE}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
