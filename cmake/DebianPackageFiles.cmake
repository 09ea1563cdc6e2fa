# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once the files are installed in its staging folder and before the Debian package is
# made from it: what Debian asks of a package beyond the install rules. Programs are stripped as
# dh_strip does, man pages compressed, and the machine-readable copyright and the changelog added.
# Expects SORVANE_STRIP (the strip program) and SORVANE_DEBIAN_FILES (the folder holding the
# configured copyright and changelog).

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")
    message(FATAL_ERROR "No staged files under ${root}${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()
set(prefix "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")

file(GLOB programs "${prefix}/bin/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND "${SORVANE_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded "${program}"
                    RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
        message(FATAL_ERROR "Could not strip ${program}")
    endif()
endforeach()

# gzip -n leaves the name and time out, so that the same files give the same package.
function(compress file)
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE compressed)
    if(NOT compressed EQUAL 0)
        message(FATAL_ERROR "Could not compress ${file}")
    endif()
endfunction()

file(GLOB_RECURSE manPages "${prefix}/share/man/*")
foreach(page IN LISTS manPages)
    if(NOT page MATCHES "\\.gz$")
        compress("${page}")
    endif()
endforeach()

set(docs "${prefix}/share/doc/${CPACK_PACKAGE_NAME}")
file(COPY "${SORVANE_DEBIAN_FILES}/copyright" "${SORVANE_DEBIAN_FILES}/changelog"
     DESTINATION "${docs}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
compress("${docs}/changelog")
