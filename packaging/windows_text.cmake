# Writes a text for Windows users: IN with CR LF line ends into OUT. With
# MAN set, IN is a manual page, rendered as plain text by mandoc first,
# without the overstrike that marks bold and underline on a terminal.
# usage: cmake -DIN=... -DOUT=... [-DMAN=ON -DMANDOC=...] -P windows_text.cmake
if(MAN)
  execute_process(COMMAND ${MANDOC} -Tascii -Owidth=78 ${IN}
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "mandoc could not render ${IN}")
  endif()
  string(ASCII 8 backspace)
  string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
