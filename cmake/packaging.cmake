# --- Documents and release packages
#
# One version for everything: project(VERSION). The programs' --version
# shows it, the package names and the .deb's control file take it, and the
# changelog's first entry and every manual page must name it: the build
# stops on a mismatch.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog first_entry LIMIT_COUNT 1)
if(NOT first_entry MATCHES "^bbslist \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${first_entry}\", "
                      "not with version ${PROJECT_VERSION}")
endif()
foreach(page ${man_pages})
  file(STRINGS ${PROJECT_SOURCE_DIR}/${page} title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"bbslist ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "${page} names another version than ${PROJECT_VERSION}: ${title}")
  endif()
endforeach()

set(docs ${CMAKE_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${docs})
set(doc_files)
if(WIN32)
  # Plain text with CR LF and HTML, beside the programs, for Windows users.
  find_program(MANDOC mandoc REQUIRED)
  foreach(page ${man_pages})
    get_filename_component(stem ${page} NAME_WE)
    add_custom_command(OUTPUT ${docs}/${stem}.txt ${docs}/${stem}.html
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${page} -DOUT=${docs}/${stem}.txt
              -DHTML=${docs}/${stem}.html -DMAN=ON -DMANDOC=${MANDOC}
              -P ${PROJECT_SOURCE_DIR}/packaging/windows_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${page} ${PROJECT_SOURCE_DIR}/packaging/windows_text.cmake
      VERBATIM)
    list(APPEND doc_files ${docs}/${stem}.txt ${docs}/${stem}.html)
  endforeach()
  # A README of its own for people who use the programs and never build
  # them, the changelog as a plain list, and the example list to try.
  foreach(triple packaging/windows_readme.txt:README.txt:
                 packaging/copyright:LICENSE.txt:
                 packaging/changelog:CHANGES.txt:-DCHANGES=ON)
    string(REPLACE ":" ";" triple ${triple})
    list(GET triple 0 from)
    list(GET triple 1 to)
    list(GET triple 2 mode)
    add_custom_command(OUTPUT ${docs}/${to}
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${from} -DOUT=${docs}/${to}
              -DVERSION=${PROJECT_VERSION} ${mode}
              -P ${PROJECT_SOURCE_DIR}/packaging/windows_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${from} ${PROJECT_SOURCE_DIR}/packaging/windows_text.cmake
      VERBATIM)
    list(APPEND doc_files ${docs}/${to})
  endforeach()
  install(FILES ${doc_files} examples/BBSLIST.DAT DESTINATION .)
else()
  # Manual pages and the changelog gzipped without a name or time in them.
  set(man_gz)
  foreach(page ${man_pages} packaging/changelog)
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${docs}/${name}.gz
      COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/${page} > ${docs}/${name}.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/${page} VERBATIM)
    list(APPEND doc_files ${docs}/${name}.gz)
    if(NOT name STREQUAL "changelog")
      list(APPEND man_gz ${docs}/${name}.gz)
    endif()
  endforeach()
  install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/copyright ${docs}/changelog.gz README.md
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bbslist)
  # The example list to try, where Debian keeps a package's examples.
  install(FILES examples/BBSLIST.DAT DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bbslist/examples)
  # The override speaks to lintian of the .deb alone; make_dist.cmake
  # leaves it out of the tarball.
  if(BBSLIST_PACKAGE)
    install(FILES packaging/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME bbslist)
  endif()
endif()
add_custom_target(docs ALL DEPENDS ${doc_files})

if(NOT BBSLIST_PACKAGE)
  return()
endif()

set(CPACK_PACKAGE_NAME bbslist)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "bbslist developers <bbslist@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert a BBSLIST.DAT list into BBSLIST.INF records, and back")
set(CPACK_PACKAGE_DESCRIPTION
    "bbslist turns the plain-text list BBSLIST.DAT, groups of eight lines,
into BBSLIST.INF, the file of fixed 512-byte records that MS-DOS programs
read, byte for byte. bbslist-dump writes records back as a list, as JSON
or as CSV for spreadsheets, bbslist-check tells what the converter will do
with a list that a person may not expect, and bbslist-import makes a list
from text in UTF-8, UTF-16, code page 437 or 850 or Windows-1252, from CSV
as spreadsheets save it, or from JSON. An example list is in
/usr/share/doc/bbslist/examples.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

set(BBSLIST_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH "Where release packages go")
if(EMSCRIPTEN)
  set(dist_kind web)
elseif(WIN32)
  set(dist_kind windows)
else()
  set(dist_kind linux)
endif()
find_package(Git REQUIRED)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR}
          -DDIST=${BBSLIST_DIST_DIR} -DVERSION=${PROJECT_VERSION} -DKIND=${dist_kind}
          -DGIT=${GIT_EXECUTABLE} -P ${PROJECT_SOURCE_DIR}/packaging/make_dist.cmake
  VERBATIM)
add_dependencies(dist docs ${programs})
