# Per-target build settings shared by every target of the project. Warnings
# become errors through CMake's own CMAKE_COMPILE_WARNING_AS_ERROR.

set(BYVALUE_SANITIZERS "" CACHE STRING
    "Sanitizers to build with, as a list for -fsanitize= (e.g. address;undefined)")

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
endfunction()
