# 64-bit ARM Linux (arm64), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BYVALUE_TRIPLE aarch64-linux-gnu)
set(BYVALUE_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
