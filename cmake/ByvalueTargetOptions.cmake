# Per-target build settings shared by every target of the project. Warnings
# become errors through CMake's own CMAKE_COMPILE_WARNING_AS_ERROR.

set(BYVALUE_SANITIZERS "" CACHE STRING
    "Sanitizers to build with, as a list for -fsanitize= (e.g. address;undefined)")
option(BYVALUE_SHIP
    "Build as the downloads are built: hardened, stripped, and free of build paths" OFF)

if(BYVALUE_SHIP AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    include(CheckPIESupported)
    check_pie_supported()
endif()

function(byvalue_target_options target)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)

    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive-)
    else()
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
    endif()

    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # valgrind 3.19 cannot read all of the DWARF 5 that Clang 14 writes by default.
        target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-gdwarf-4>)
    endif()

    if(BYVALUE_SANITIZERS)
        list(JOIN BYVALUE_SANITIZERS "," sanitizers)
        target_compile_options(${target} PRIVATE
            -fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=${sanitizers})
    endif()

    if(BYVALUE_SHIP)
        # Where the sources were built is nobody's business, and would make
        # two builds of one commit differ.
        target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
        if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
            # What Debian's hardening gives a package: a position-independent
            # executable, a stack protector, checked string and stdio calls,
            # and a read-only GOT bound at start; and the CPU's own guards
            # of indirect branches and returns where it has them: Intel's CET
            # marks on x86, pointer authentication and BTI on 64-bit ARM.
            set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
            target_compile_options(${target} PRIVATE
                -fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
            if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86|x86)$")
                target_compile_options(${target} PRIVATE -fcf-protection)
            elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
                target_compile_options(${target} PRIVATE -mbranch-protection=standard)
            endif()
            target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
        endif()
    endif()
endfunction()

# Link settings of the programs people run, byvalue and its cost yardstick.
function(byvalue_program_options target)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        # The program needs nothing from the C++ runtime. Debian's GCC links it
        # only as needed already; Clang does not, and the loader would then map
        # libstdc++, libm and libgcc_s at every start.
        target_link_options(${target} PRIVATE LINKER:--as-needed)
    endif()
    if(WIN32 AND NOT MSVC)
        # ASLR and DEP, which binutils gives by default, said explicitly. NO_SEH:
        # no code in the image registers a structured exception handler (its one
        # use of the TEB reads the stack base for a start-up lock), so the image
        # says none may be dispatched to. No link time stamp: the same sources
        # then link to the same bytes.
        target_link_options(${target} PRIVATE
            LINKER:--dynamicbase LINKER:--nxcompat LINKER:--no-seh LINKER:--no-insert-timestamp)
    endif()
    if(BYVALUE_SHIP)
        target_link_options(${target} PRIVATE -s)
        if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
            # The strip that distributions do also drops the compiler's
            # version notes; the tests then run on the result.
            add_custom_command(TARGET ${target} POST_BUILD
                COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
                VERBATIM)
        endif()
    endif()
endfunction()
