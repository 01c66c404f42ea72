# Cross-building the MS-DOS program: Debian's clang in its 16-bit mode for
# real-mode code on a 386 or later, and ld.lld writing a flat .COM image.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(BBSLIST_DOS ON)

find_program(clang_14 clang++-14 REQUIRED)
find_program(lld_14 ld.lld-14 REQUIRED)
set(CMAKE_CXX_COMPILER ${clang_14})
set(CMAKE_LINKER ${lld_14})
# The compiler is only compiled with when CMake tries it: a program needs
# the start-up code and the linker script of the build.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The C++ library's headers of the build machine, for <cstdint>, <array>
# and the like, with nothing of the library linked: the folders that the
# same clang searches for the machine's own programs, whichever GCC they
# come from.
execute_process(COMMAND ${clang_14} --target=x86_64-linux-gnu -E -x c++ /dev/null -v
                ERROR_VARIABLE search OUTPUT_QUIET RESULT_VARIABLE searched)
string(REGEX MATCH "search starts here:\n(.*)End of search list" search "${search}")
string(REGEX MATCHALL "[^ \n]+/c\\+\\+/[0-9]+" library_headers "${CMAKE_MATCH_1}")
if(NOT searched EQUAL 0 OR NOT library_headers)
  message(FATAL_ERROR "clang finds no C++ library headers of the build machine (g++ installs them)")
endif()
list(REMOVE_DUPLICATES library_headers)
list(TRANSFORM library_headers PREPEND "-isystem ")
list(JOIN library_headers " " library_headers)

# -march=i386: no CMOV or later instructions; -fno-pic: absolute addresses
# in the one segment, with no tables of them. Every function of the program
# is built here, so it may take its first three arguments in registers and
# give back small structures in them: each access of the stack costs a
# prefix and a displacement in 16-bit code, and these took a fifth of it.
set(CMAKE_CXX_FLAGS_INIT
    "--target=i386-linux-gnu -march=i386 -m16 -ffreestanding -fno-pic \
-fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables \
-freg-struct-return -mregparm=3 \
${library_headers} -DBBSLIST_DOS")
# Small: a faster build was measured no faster in DOSBox.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags of a release build")
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> <LINK_FLAGS> --oformat binary -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")
