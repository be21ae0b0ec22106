# cmake --install: the programs in bin/, their man pages in share/man/man1
# and share/man/fr/man1, the README and its French LISEZMOI, the example,
# the copyright and the changelog in share/doc/etape3. cpack -G DEB: a
# Debian package of the same files.
include(GNUInstallDirs)
# Folders as Debian makes them, whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS ${etape3_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS corrige-guard RUNTIME DESTINATION ${ETAPE3_GUARD_DIR})
# The compilers' names and versions in .comment are of no use to a program
# that runs: they go, as Debian's own packages drop them.
if(CMAKE_OBJCOPY)
  set(installed_programs)
  foreach(program ${etape3_programs})
    list(APPEND installed_programs ${CMAKE_INSTALL_BINDIR}/${program})
  endforeach()
  foreach(program ${installed_programs} ${ETAPE3_GUARD_DIR}/corrige-guard)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\"
                  COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

# Man pages and the changelog compressed as Debian wants them (gzip -9n: no
# name or time inside, so the same sources give the same bytes). The French
# pages go where man looks under a French locale.
find_program(ETAPE3_GZIP gzip)
set(doc_files ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LISEZMOI.md ${PROJECT_SOURCE_DIR}/packaging/copyright)
foreach(page ${ETAPE3_MAN_PAGES})
  string(REGEX MATCH "^[^/]*/" folder "${page}")  # "fr/", or nothing for English
  set(page_file ${CMAKE_BINARY_DIR}/man/${page}.1)
  if(ETAPE3_GZIP)
    set(installed ${page_file}.gz)
    add_custom_command(OUTPUT ${installed} COMMAND ${ETAPE3_GZIP} -9nc ${page_file} > ${installed}
                       DEPENDS ${page_file})
  else()
    set(installed ${page_file})
  endif()
  list(APPEND compressed_docs ${installed})
  install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/${folder}man1)
endforeach()
if(ETAPE3_GZIP)
  set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog
                             ${CMAKE_BINARY_DIR}/changelog
                     COMMAND ${ETAPE3_GZIP} -9nf ${CMAKE_BINARY_DIR}/changelog
                     DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
  list(APPEND compressed_docs ${changelog})
  list(APPEND doc_files ${changelog})
else()
  list(APPEND doc_files ${PROJECT_SOURCE_DIR}/packaging/changelog)
endif()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})
# A build of the programs alone, as in the README's quick start, can be installed too.
foreach(program ${etape3_programs})
  add_dependencies(${program} compressed_docs)
endforeach()

install(FILES ${doc_files} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The teacher's guide, where the README's links find it.
install(FILES ${PROJECT_SOURCE_DIR}/docs/teachers-guide.md ${PROJECT_SOURCE_DIR}/docs/guide-enseignant.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# One completion script for the five programs, under each one's name, where
# bash-completion looks for it when the command is first completed.
foreach(program ${etape3_programs})
  install(FILES ${PROJECT_SOURCE_DIR}/completions/etape3
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
# French words that lintian's English spelling check takes for typos, and
# the web page's place when the page is built in: an override that nothing
# uses is a tag of its own.
file(READ ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides lintian_overrides)
if(ETAPE3_WEB)
  file(READ ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides-web web_overrides)
  string(APPEND lintian_overrides "${web_overrides}")
endif()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/lintian-overrides CONTENT "${lintian_overrides}")
install(FILES ${CMAKE_BINARY_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME etape3)
install(FILES ${PROJECT_SOURCE_DIR}/example/Etape4.bin ${PROJECT_SOURCE_DIR}/example/etape3.conf
              ${PROJECT_SOURCE_DIR}/example/bareme.conf
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# What runs corrige on the platforms that grade elsewhere.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/platforms/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/platforms
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(ETAPE3_WEB)
  install(DIRECTORY ${ETAPE3_WEB_FOLDER}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/etape3/web
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

set(CPACK_PACKAGE_NAME etape3)
set(CPACK_PACKAGE_VENDOR "The etape3 developers")
set(CPACK_PACKAGE_CONTACT "The etape3 developers <etape3@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "textbook RSA decryption that shows its arithmetic")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "etape3 decrypts a file of textbook RSA ciphertext one character at a\n"
    "time, and shows every step of the right-to-left square-and-multiply\n"
    "before each character, for students and teachers who learn RSA by\n"
    "watching the numbers. chiffre encrypts a text into such a file, and cle\n"
    "makes a key pair for a new exercise, or for a whole class. corrige\n"
    "checks the students' own decrypters and names their mistakes, and casse\n"
    "shows why RSA one byte at a time is broken: with the public key alone,\n"
    "by factoring the modulus, or from the language's letter frequencies.")
set(CPACK_GENERATOR DEB)
# cpack reads the time of the package's files from SOURCE_DATE_EPOCH.
if(ETAPE3_SOURCE_DATE_EPOCH)
  file(WRITE ${CMAKE_BINARY_DIR}/cpack_options.cmake
       "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${ETAPE3_SOURCE_DATE_EPOCH})\nendif()\n")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_options.cmake)
endif()
include(CPack)
