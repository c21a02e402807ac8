# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Runs the bitmap generator into a fresh tree and compares its output with the bitmaps
# of the source tree (resources/*.bmp, skins/*/*.bmp): the same files, byte for byte.
#   cmake -DGENERATOR=<makebitmaps> -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch> -P CompareBitmaps.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable GENERATOR SOURCE_DIR WORK_DIR)
    if(NOT ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GENERATOR}" "${WORK_DIR}"
    RESULT_VARIABLE status
    OUTPUT_QUIET
    ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed (${status}): ${errors}")
endif()

file(GLOB_RECURSE generated LIST_DIRECTORIES false RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
file(GLOB committed LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/resources/*.bmp" "${SOURCE_DIR}/skins/*/*.bmp")
list(SORT generated)
list(SORT committed)
if(NOT generated)
    message(FATAL_ERROR "${GENERATOR} wrote nothing")
endif()

set(faults "")
foreach(file IN LISTS committed)
    if(NOT file IN_LIST generated)
        string(APPEND faults "\n  ${file}: in the source tree, but the generator does not write it")
    endif()
endforeach()
foreach(file IN LISTS generated)
    if(NOT file IN_LIST committed)
        string(APPEND faults "\n  ${file}: written by the generator, but not in the source tree")
        continue()
    endif()
    file(SHA256 "${WORK_DIR}/${file}" written)
    file(SHA256 "${SOURCE_DIR}/${file}" kept)
    if(NOT written STREQUAL kept)
        file(SIZE "${WORK_DIR}/${file}" writtenSize)
        file(SIZE "${SOURCE_DIR}/${file}" keptSize)
        string(APPEND faults
            "\n  ${file}: differs (${keptSize} bytes in the source tree, ${writtenSize} written)")
    endif()
endforeach()

list(LENGTH generated count)
if(faults)
    message(FATAL_ERROR "The committed bitmaps are not the generator's output:${faults}\n"
        "The generator's output stays in ${WORK_DIR}. After changing the artwork, write it into "
        "the source tree with `cmake --build <build directory> --target bitmaps` and commit it.")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "${count} bitmaps match the generator's output")
