# `cmake --build build --target web`: the web page in build/web, built by
# Emscripten as a project of its own (src/web), since the programs' own
# compiler cannot make WebAssembly. Not part of the default build.
find_program(ETAPE3_EMCMAKE emcmake)
set(web_build ${CMAKE_BINARY_DIR}/web-build)
set(web_output ${CMAKE_BINARY_DIR}/web)
if(ETAPE3_EMCMAKE)
  cmake_host_system_information(RESULT web_jobs QUERY NUMBER_OF_LOGICAL_CORES)
  # Emscripten's tools run on node.js, which finds Debian's JavaScript
  # modules only there when it is not Debian's own.
  set(web_environment NODE_PATH=/usr/share/nodejs)
  add_custom_target(web
    COMMAND ${CMAKE_COMMAND} -E env ${web_environment}
            ${ETAPE3_EMCMAKE} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/src/web -B ${web_build}
            -DETAPE3_WEB_OUTPUT=${web_output} > ${web_build}.log
    COMMAND ${CMAKE_COMMAND} -E env ${web_environment} ${CMAKE_COMMAND} --build ${web_build} -j ${web_jobs}
    COMMENT "Building the web page into ${web_output}"
    VERBATIM)
else()
  add_custom_target(web
    COMMAND ${CMAKE_COMMAND} -E echo "The web page needs Emscripten (emcmake): apt-get install emscripten"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
