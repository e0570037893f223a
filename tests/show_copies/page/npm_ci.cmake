# cmake -DNPM=npm -DFOLDER=DIR -P npm_ci.cmake: npm ci in DIR, which holds
# package.json and package-lock.json. It never fails: where npm cannot
# install the packages, DIR/not-installed.txt says why, for the test that
# needs them to skip with.
set(why ${FOLDER}/not-installed.txt)
file(REMOVE ${why})
if(NOT NPM)
    file(WRITE ${why} "npm is not installed (apt-get install npm)\n")
    message("npm is not installed: the page's browser test will skip")
    return()
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts
    WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
    # npm's first error line says what went wrong; its last, where the log is.
    string(REGEX MATCH "npm (error|ERR!) [^\n]*" first "${err}")
    if(NOT first)
        string(REGEX MATCH "[^\n]+" first "${err}")
    endif()
    file(WRITE ${why} "npm ci failed (${status}): ${first}\n")
    message("npm ci failed: the page's browser test will skip")
endif()
