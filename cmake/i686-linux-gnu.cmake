# 32-bit x86 Linux programs on an x86-64 host, with Debian's i686 cross
# compiler. The host runs them itself, with the i386 C library (libc6:i386).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(BYVALUE_TRIPLE i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
