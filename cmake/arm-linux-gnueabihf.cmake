# 32-bit ARM Linux with hardware floating point (armhf), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(BYVALUE_TRIPLE arm-linux-gnueabihf)
set(BYVALUE_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
