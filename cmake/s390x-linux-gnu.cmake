# 64-bit big-endian IBM Z Linux (s390x), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(BYVALUE_TRIPLE s390x-linux-gnu)
set(BYVALUE_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
