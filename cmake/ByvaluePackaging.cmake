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
it got back, changed. It writes seven fixed lines and reads nothing.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the C library version that the program needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The architecture is the target's, not the build machine's.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
endif()
include(CPack)
