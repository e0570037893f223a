# Writes the examples' README at install time, naming the folder that they
# are installed in (the prefix given then, which may not be the configured
# one). Without the lesson pages to install, their paragraph is left out, so
# that the README sends no one to a file that is not there.
# In: TEMPLATE, OUTPUT, LESSON_PAGE, DOCDIR (relative to the prefix or not).
set(CMAKE_INSTALL_FULL_DOCDIR "${DOCDIR}")
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_FULL_DOCDIR}")
    set(CMAKE_INSTALL_FULL_DOCDIR "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_FULL_DOCDIR}")
endif()
file(READ "${TEMPLATE}" text)
if(NOT EXISTS "${LESSON_PAGE}")
    string(REGEX REPLACE "The lesson pages\n-+\n.*\n\n\n(More\n)" "\\1" text "${text}")
endif()
string(CONFIGURE "${text}" text @ONLY)
file(WRITE "${OUTPUT}" "${text}")
