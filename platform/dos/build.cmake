# --- The MS-DOS program: BBSLIST.COM, the converter's own sources over the
# DOS layer, linked into one flat image by the linker script here.
# The start, the runtime and INT 21h, which every DOS program of the build
# needs; the tests' own programs use them too.
add_library(dos_base OBJECT
  platform/dos/dos_call.cpp
  platform/dos/runtime.cpp
  platform/dos/start.cpp
)
# The DOS layer under the converter, and above it the converter's own
# libraries, as object files: what BBSLIST.COM is made of beside its main.
add_library(bbslist_platform OBJECT
  platform/write_all.cpp
  platform/dos/entry_store_dos.cpp
  platform/dos/os_dos.cpp
)
add_subdirectory(common)
add_subdirectory(list)
add_subdirectory(convert)
set(dos_converter bbslist_convert bbslist_list bbslist_common bbslist_platform)
set(dos_script ${PROJECT_SOURCE_DIR}/platform/dos/bbslist.ld)

# A .COM program NAME.COM of the sources given, over the object libraries
# in LAYERS.
function(add_dos_program target name)
  cmake_parse_arguments(PARSE_ARGV 2 program "" "" "LAYERS;SOURCES")
  set(objects)
  foreach(layer ${program_LAYERS})
    list(APPEND objects $<TARGET_OBJECTS:${layer}>)
  endforeach()
  add_executable(${target} ${program_SOURCES} ${objects})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX .COM
                        LINK_DEPENDS ${dos_script}
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # The map names where each symbol landed, for the test of the start and
  # for profiles.
  target_link_options(${target} PRIVATE -T ${dos_script} -Map ${CMAKE_BINARY_DIR}/${name}.MAP)
endfunction()

add_library(dos_main OBJECT app/main.cpp)
add_dos_program(bbslist BBSLIST LAYERS dos_main dos_base ${dos_converter})

if(BBSLIST_TESTS)
  enable_testing()
  add_subdirectory(tests/dos)
  # The benchmark's floor: a copy through INT 21h and nothing more.
  add_dos_program(dos_copy DOSCOPY SOURCES bench/dos_copy.cpp LAYERS dos_base)
endif()

# --- The release package: dist/bbslist-VERSION-dos.zip
if(BBSLIST_PACKAGE)
  find_package(Git REQUIRED)
  set(BBSLIST_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH "Where release packages go")
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DDIST=${BBSLIST_DIST_DIR} -DVERSION=${PROJECT_VERSION} -DKIND=dos
            -DGIT=${GIT_EXECUTABLE} -P ${PROJECT_SOURCE_DIR}/packaging/make_dist.cmake
    VERBATIM)
  add_dependencies(dist bbslist)
endif()
