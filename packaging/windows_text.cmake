# Writes a text for Windows users: IN with CR LF line ends into OUT, and
# @VERSION@ in it as VERSION. With MAN set, IN is a manual page, rendered as
# plain text by mandoc first, without the overstrike that marks bold and
# underline on a terminal. With CHANGES set, IN is the Debian changelog,
# written as a plain list of the versions and what each brought.
# usage: cmake -DIN=... -DOUT=... [-DVERSION=...] [-DMAN=ON -DMANDOC=... | -DCHANGES=ON]
#        -P windows_text.cmake
if(MAN)
  execute_process(COMMAND ${MANDOC} -Tascii -Owidth=78 ${IN}
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "mandoc could not render ${IN}")
  endif()
  string(ASCII 8 backspace)
  string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
elseif(CHANGES)
  file(STRINGS ${IN} lines)
  set(text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^bbslist \\(([^)]*)\\)")
      set(heading "bbslist ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- .*, ([0-9]+ [A-Z][a-z]+ [0-9]+)")
      string(APPEND text "${heading}, ${CMAKE_MATCH_1}\n${entry}\n")
      set(entry "")
    elseif(line MATCHES "^  \\* (.*)")
      string(APPEND entry "  - ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.*)")
      string(APPEND entry "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
else()
  file(READ ${IN} text)
endif()
if(VERSION)
  string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
