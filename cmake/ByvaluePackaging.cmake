# The Debian package of the program, made by CPack's DEB generator from the
# install rules: cpack --config CPackConfig.cmake in a build tree.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME byvalue)
set(CPACK_PACKAGE_VENDOR "The byvalue authors")
# The project has no mail address of its own yet; .invalid says so plainly.
set(CPACK_PACKAGE_CONTACT "The byvalue authors <authors@byvalue.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "show a record passed to a routine and returned from it by value")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "byvalue is a small console program for learners and teachers of C++. A
record that holds a number and a short name inside itself is handed to a
routine by value and handed back by value. The routine changes and prints
its own copy; the caller then prints its own record, untouched, and the one
it got back, changed. It writes seven fixed lines and reads nothing.
.
The package also holds the program's sources and variants of it as
examples, and show-copies, which runs such a build under gdb and shows the
three records in memory and how the copy travelled.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the C library version that the program needs;
# show-copies is Python (3.9 or later), and watches programs through gdb,
# which it needs only when it runs, and that learners build with g++. The
# package is the lesson, and the lesson needs both: apt installs what a
# package recommends, and leaves out what it only suggests.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3:any (>= 3.9)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gdb, g++")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# show-copies' bytecode is compiled where the package is installed, and
# removed with it; it is never in the package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/prerm)
# The architecture is the target's, not the build machine's: Debian's name
# for the system type that the compiler builds for.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
    OUTPUT_VARIABLE byvalue_target_triple OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(BYVALUE_DPKG_ARCHITECTURE dpkg-architecture)
if(byvalue_target_triple AND BYVALUE_DPKG_ARCHITECTURE)
    execute_process(
        COMMAND ${BYVALUE_DPKG_ARCHITECTURE} -t${byvalue_target_triple} -qDEB_HOST_ARCH
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
endif()
include(CPack)
