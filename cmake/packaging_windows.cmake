# cpack -G ZIP in the MinGW-w64 build: etape3-<version>-win64.zip, with the
# three programs, the README, its French twin, the license, the example, and
# the man pages as HTML, since Windows has no man.
install(TARGETS etape3 chiffre cle RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LISEZMOI.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/example/Etape4.bin ${PROJECT_SOURCE_DIR}/example/etape3.conf
        DESTINATION example)

find_program(ETAPE3_MANDOC mandoc)
if(ETAPE3_MANDOC)
  foreach(folder "" "fr/")
    foreach(page etape3 chiffre cle)
      set(source ${PROJECT_SOURCE_DIR}/man/${folder}${page}.1)
      set(page_file ${CMAKE_BINARY_DIR}/man/${folder}${page}.1)
      set(html ${CMAKE_BINARY_DIR}/html/${folder}${page}.html)
      add_custom_command(
        OUTPUT ${html}
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${page_file} -DVERSION=${PROJECT_VERSION}
                -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/html/${folder}
        # Links between the pages, as chiffre.html beside etape3.html.
        COMMAND ${ETAPE3_MANDOC} -Thtml -Oman=%N.html ${page_file} > ${html}
        DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake)
      list(APPEND html_pages ${html})
      install(FILES ${html} DESTINATION doc/${folder})
    endforeach()
  endforeach()
  add_custom_target(html_pages ALL DEPENDS ${html_pages})
else()
  message(STATUS "mandoc not found: the Windows package has no man pages")
endif()

set(CPACK_PACKAGE_NAME etape3)
set(CPACK_PACKAGE_VENDOR "The etape3 developers")
set(CPACK_PACKAGE_FILE_NAME etape3-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)
include(CPack)
