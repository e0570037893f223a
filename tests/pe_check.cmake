# Checks that PROGRAM is a 32-bit Windows console program that imports only
# DLLs that every Windows has, so that it runs with no runtime installed.
# Usage: cmake -DOBJDUMP=path -DPROGRAM=path -P pe_imports.cmake
cmake_minimum_required(VERSION 3.25)

set(system_dlls kernel32.dll msvcrt.dll ntdll.dll advapi32.dll user32.dll)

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
        message(FATAL_ERROR "${PROGRAM} imports ${dll}, which Windows does not ship")
    endif()
    message(STATUS "imports ${dll}")
endforeach()
