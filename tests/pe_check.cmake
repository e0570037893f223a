# Checks that PROGRAM is a 32-bit Windows console program that imports only
# DLLs that every Windows has, so that it runs with no runtime installed, and
# that it carries the protections Windows looks for and no link time stamp.
# Usage: cmake -DOBJDUMP=path -DPROGRAM=path -P pe_check.cmake
cmake_minimum_required(VERSION 3.25)

# The C runtime and the kernel: nothing else.
set(system_dlls kernel32.dll msvcrt.dll)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
    OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${result}")
endif()
if(NOT dump MATCHES "\nMagic[ \t]+010b[ \t]+\\(PE32\\)")
    message(FATAL_ERROR "${PROGRAM} is not PE32")
endif()
if(NOT dump MATCHES "\nSubsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
    message(FATAL_ERROR "${PROGRAM} is not a console program")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
    message(FATAL_ERROR "no imports found in ${PROGRAM}")
endif()
foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls)
        message(FATAL_ERROR "${PROGRAM} imports ${dll}, which is not one of: ${system_dlls}")
    endif()
    message(STATUS "imports ${dll}")
endforeach()

# ASLR, DEP, and no SEH handler anywhere in the image (so none can be faked).
if(NOT dump MATCHES "\nDllCharacteristics[ \t]+[0-9a-fA-F]+\n((\t+[A-Z_]+\n)+)")
    message(FATAL_ERROR "no DllCharacteristics in ${PROGRAM}")
endif()
set(flags "${CMAKE_MATCH_1}")
foreach(flag IN ITEMS DYNAMIC_BASE NX_COMPAT NO_SEH)
    if(NOT flags MATCHES "\t${flag}\n")
        message(FATAL_ERROR "${PROGRAM} lacks ${flag}")
    endif()
    message(STATUS "has ${flag}")
endforeach()

# The COFF header's TimeDateStamp, 8 bytes into the header that e_lfanew
# (at 0x3c) points to, is zero: the same sources link to the same bytes.
function(read_le32 file offset out)
    file(READ "${file}" hex OFFSET ${offset} LIMIT 4 HEX)
    string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" hex "${hex}")
    math(EXPR value "0x${hex}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()
read_le32("${PROGRAM}" 60 pe_header)
math(EXPR stamp_at "${pe_header} + 8")
read_le32("${PROGRAM}" ${stamp_at} stamp)
if(NOT stamp EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} has a link time stamp (${stamp})")
endif()
message(STATUS "no link time stamp")
