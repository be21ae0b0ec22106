# The web page, built by Emscripten as a project of its own (src/web),
# since the programs' compiler cannot make WebAssembly:
#   cmake --build build --target web   the folder build/web, and
#                                      build/etape3-web-<version>.zip of it,
#                                      for any static host
# With -DETAPE3_WEB=ON the page is built with the programs and installed
# beside them (share/etape3/web, or web\ in the Windows .zip).
option(ETAPE3_WEB "Build the web page with the programs, and install it (needs Emscripten)" OFF)
find_program(ETAPE3_EMCMAKE emcmake)
set(ETAPE3_WEB_FOLDER ${CMAKE_BINARY_DIR}/web)
set(web_build ${CMAKE_BINARY_DIR}/web-build)
set(web_zip ${CMAKE_BINARY_DIR}/etape3-web-${PROJECT_VERSION}.zip)
if(ETAPE3_WEB AND NOT ETAPE3_EMCMAKE)
  message(FATAL_ERROR "ETAPE3_WEB needs Emscripten's emcmake: apt-get install emscripten")
endif()
if(ETAPE3_WEB)
  set(web_in_all ALL)
endif()
if(ETAPE3_EMCMAKE)
  cmake_host_system_information(RESULT web_jobs QUERY NUMBER_OF_LOGICAL_CORES)
  # A make of its own, with its own jobs, away from a calling make's; and
  # Emscripten's tools run on node.js, which finds Debian's JavaScript
  # modules only there when it is not Debian's own.
  set(web_environment --unset=MAKEFLAGS --unset=MAKELEVEL --unset=MFLAGS NODE_PATH=/usr/share/nodejs)
  add_custom_target(web ${web_in_all}
    COMMAND ${CMAKE_COMMAND} -E env ${web_environment}
            ${ETAPE3_EMCMAKE} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/src/web -B ${web_build}
            -DETAPE3_WEB_OUTPUT=${ETAPE3_WEB_FOLDER} -DETAPE3_VERSION=${PROJECT_VERSION}
            > ${web_build}.log 2>&1
    COMMAND ${CMAKE_COMMAND} -E env ${web_environment} ${CMAKE_COMMAND} --build ${web_build}
            -j ${web_jobs}
    # The folder as one file, named for its version, for any static host;
    # its files all bear one fixed time rather than the build's.
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND} -E tar cf ${web_zip}
            --format=zip --mtime=2026-01-01 web
    COMMENT "Building the web page into ${ETAPE3_WEB_FOLDER}"
    VERBATIM)
else()
  add_custom_target(web
    COMMAND ${CMAKE_COMMAND} -E echo "The web page needs Emscripten's emcmake: apt-get install emscripten"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
