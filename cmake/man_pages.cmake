# The man pages as installed: their footer names the program and its
# version, which the project's version sets in one place.
#
# Included: ETAPE3_MAN_PAGES lists the pages, English and French, and each
# gets a rule that makes ${CMAKE_BINARY_DIR}/man/<page>.1 from man/<page>.1;
# the Debian and the Windows packaging take them from there.
# As a script, that rule:
#   cmake -DSOURCE=page.1 -DOUTPUT=page.1 -DVERSION=x.y.z -P man_pages.cmake
#
# A French page is written in mdoc like the rest, whose headings NAME and
# "General Commands Manual" are English in every language; where mandoc is
# found, the installed page is that page converted to man(7), which lets
# them be French (NOM, "Manuel des commandes générales") and which apropos
# still indexes. Add -DMANDOC=path -DFRENCH=ON for it.
if(CMAKE_SCRIPT_MODE_FILE)
  set(months January February March April May June July August September October November December)
  file(READ ${SOURCE} page)
  string(REGEX REPLACE "\n\\.Os[^\n]*" "\n.Os etape3 ${VERSION}" page "${page}")
  file(WRITE ${OUTPUT} "${page}")
  if(FRENCH AND MANDOC)
    execute_process(COMMAND ${MANDOC} -Tman ${OUTPUT} OUTPUT_VARIABLE page RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "mandoc -Tman ${OUTPUT} failed")
    endif()
    # The letters of French as they are, which mandoc -Tman escapes and the
    # index of apropos would show as "\\[u00E9]".
    foreach(pair "00E0;à" "00E2;â" "00E7;ç" "00E8;è" "00E9;é" "00EA;ê" "00EB;ë" "00EE;î"
                 "00EF;ï" "00F4;ô" "00F9;ù" "00FB;û" "00FC;ü" "0153;œ" "00C0;À" "00C7;Ç"
                 "00C8;È" "00C9;É" "00CA;Ê" "00AB;«" "00BB;»")
      list(GET pair 0 code)
      list(GET pair 1 letter)
      string(REPLACE "\\[u${code}]" "${letter}" page "${page}")
    endforeach()
    # The date as ISO 8601, which man(7) takes in every language, where
    # "December 25, 2026" would be English.
    if(page MATCHES "\n[.]TH \"[^\"]*\" \"[^\"]*\" \"(([A-Za-z]+) ([0-9]+), ([0-9]+))\"")
      set(english_date "${CMAKE_MATCH_1}")
      list(FIND months "${CMAKE_MATCH_2}" month)
      math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
      set(day "${CMAKE_MATCH_3}")
      set(year "${CMAKE_MATCH_4}")
      string(REGEX REPLACE "^([0-9])$" "0\\1" month "${month}")
      string(REGEX REPLACE "^([0-9])$" "0\\1" day "${day}")
      string(REPLACE "\"${english_date}\"" "\"${year}-${month}-${day}\"" page "${page}")
    endif()
    string(REGEX REPLACE "\n[.]SH \"NAME\"\n" "\n.SH \"NOM\"\n" page "${page}")
    string(REPLACE "\"General Commands Manual\"" "\"Manuel des commandes générales\"" page
                   "${page}")
    file(WRITE ${OUTPUT} "${page}")
  endif()
  return()
endif()

# A page for each program, in English and in French.
set(ETAPE3_MAN_PAGES ${etape3_programs})
foreach(program ${etape3_programs})
  list(APPEND ETAPE3_MAN_PAGES fr/${program})
endforeach()
find_program(ETAPE3_MANDOC_FOR_PAGES mandoc)
if(NOT ETAPE3_MANDOC_FOR_PAGES)
  set(ETAPE3_MANDOC_FOR_PAGES "")
  message(STATUS "mandoc not found: the French man pages are installed with English headings")
endif()
foreach(page ${ETAPE3_MAN_PAGES})
  set(french OFF)
  if(page MATCHES "^fr/")
    set(french ON)
  endif()
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/man/${page}.1
            -DOUTPUT=${CMAKE_BINARY_DIR}/man/${page}.1 -DVERSION=${PROJECT_VERSION}
            -DFRENCH=${french} -DMANDOC=${ETAPE3_MANDOC_FOR_PAGES} -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1 ${CMAKE_CURRENT_LIST_FILE} VERBATIM)
endforeach()
