# The man pages as installed: their footer names the program and its
# version, which the project's version sets in one place.
#
# Included: ETAPE3_MAN_PAGES lists the pages, English and French, and each
# gets a rule that makes ${CMAKE_BINARY_DIR}/man/<page>.1 from man/<page>.1;
# the Debian and the Windows packaging take them from there.
# As a script, that rule:
#   cmake -DSOURCE=page.1 -DOUTPUT=page.1 -DVERSION=x.y.z -P man_pages.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${SOURCE} page)
  string(REGEX REPLACE "\n\\.Os[^\n]*" "\n.Os etape3 ${VERSION}" page "${page}")
  file(WRITE ${OUTPUT} "${page}")
  return()
endif()

# A page for each program, in English and in French.
set(ETAPE3_MAN_PAGES ${etape3_programs})
foreach(program ${etape3_programs})
  list(APPEND ETAPE3_MAN_PAGES fr/${program})
endforeach()
foreach(page ${ETAPE3_MAN_PAGES})
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/man/${page}.1
            -DOUTPUT=${CMAKE_BINARY_DIR}/man/${page}.1 -DVERSION=${PROJECT_VERSION}
            -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1 ${CMAKE_CURRENT_LIST_FILE} VERBATIM)
endforeach()
