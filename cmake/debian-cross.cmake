# Linux programs for another CPU, with Debian's GCC cross compiler for
# BYVALUE_TRIPLE (g++-<triple>) and its libraries under /usr/<triple>.
# Included by the toolchain file of each target, which sets
# CMAKE_SYSTEM_PROCESSOR and BYVALUE_TRIPLE, and BYVALUE_QEMU when the host
# cannot run the programs itself: CTest then runs them under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${BYVALUE_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BYVALUE_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${BYVALUE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(BYVALUE_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${CMAKE_CURRENT_LIST_DIR}/qemu-run;${BYVALUE_QEMU};/usr/${BYVALUE_TRIPLE}")
endif()
