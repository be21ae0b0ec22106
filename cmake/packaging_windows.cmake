# cpack -G ZIP in the MinGW-w64 build: etape3-<version>-win64.zip, with the
# five programs, the README, its French twin, the teacher's guide in both
# languages, the license, the example, the
# man pages as HTML, since Windows has no man, and the web page when it is
# built (-DETAPE3_WEB=ON).
install(TARGETS ${etape3_programs} RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LISEZMOI.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/docs/teachers-guide.md ${PROJECT_SOURCE_DIR}/docs/guide-enseignant.md
        DESTINATION docs)
install(FILES ${PROJECT_SOURCE_DIR}/example/Etape4.bin ${PROJECT_SOURCE_DIR}/example/etape3.conf
              ${PROJECT_SOURCE_DIR}/example/bareme.conf
        DESTINATION example)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/platforms/ DESTINATION docs/platforms)
# The web page, for machines where not even the programs can be run.
if(ETAPE3_WEB)
  install(DIRECTORY ${ETAPE3_WEB_FOLDER}/ DESTINATION web)
endif()

find_program(ETAPE3_MANDOC mandoc)
if(ETAPE3_MANDOC)
  foreach(page ${ETAPE3_MAN_PAGES})
    get_filename_component(folder ${CMAKE_BINARY_DIR}/html/${page} DIRECTORY)
    set(html ${CMAKE_BINARY_DIR}/html/${page}.html)
    add_custom_command(
      OUTPUT ${html}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      # Links between the pages, as chiffre.html beside etape3.html.
      COMMAND ${ETAPE3_MANDOC} -Thtml -Oman=%N.html ${CMAKE_BINARY_DIR}/man/${page}.1 > ${html}
      DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1)
    list(APPEND html_pages ${html})
    string(REGEX MATCH "^[^/]*/" subfolder "${page}")
    install(FILES ${html} DESTINATION doc/${subfolder})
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
