# Makes the release packages of one build in DIST, then SHA256SUMS over
# every package there. Run by the build's `dist` target.
# Linux: bbslist_VERSION_amd64.deb (CPack) and bbslist-VERSION-linux-x86_64.tar.gz.
# Windows: bbslist-VERSION-win64.zip. The page: bbslist-VERSION-web.zip, with a
# README of its own.
# MS-DOS: bbslist-VERSION-dos.zip.
#
# The archives are made here rather than by CPack, whose tar and zip take
# entries in the order the file system lists them: sorted, with owner 0,
# fixed modes and the time of the last commit, they come out the same bytes
# on any machine.
# usage: cmake -DBUILD=... -DSOURCE=... -DDIST=... -DVERSION=... -DKIND=linux|windows|web|dos
#              -DGIT=... -P make_dist.cmake

# Every time in a package is the last commit's, unless the builder says.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND ${GIT} -C ${SOURCE} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT epoch)
    message(FATAL_ERROR "no SOURCE_DATE_EPOCH and no git history to take it from")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
set(ENV{TZ} UTC)  # zip stores local times

# Folder modes come from the umask, and the .deb keeps them.
execute_process(COMMAND sh -c umask OUTPUT_VARIABLE umask OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT umask STREQUAL "0022")
  message(FATAL_ERROR "packages are made with umask 022, not ${umask}: run `umask 022` first")
endif()

set(stage ${BUILD}/dist-stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage} ${DIST})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "failed: ${command}")
  endif()
endfunction()

# Zips the folder `name` in the stage, its entries sorted; with ROOT, the
# folder's contents stand at the zip's root.
function(zip name)
  set(top ${stage})
  if(ARGV1 STREQUAL "ROOT")
    set(top ${stage}/${name})
  endif()
  file(GLOB_RECURSE files RELATIVE ${top} ${stage}/${name}/*)
  list(SORT files)
  string(JOIN "\n" listing ${files})
  file(WRITE ${stage}/files.txt "${listing}\n")
  file(REMOVE ${DIST}/${name}.zip)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${DIST}/${name}.zip --format=zip
                          --files-from=${stage}/files.txt
                  WORKING_DIRECTORY ${top} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not make ${name}.zip")
  endif()
endfunction()

# Writes IN as a DOS text: CR LF line ends, in code page 437.
function(dos_text in out)
  file(READ ${in} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${stage}/text.tmp "${text}")
  run(iconv -f UTF-8 -t CP437 -o ${out} ${stage}/text.tmp)
endfunction()

if(KIND STREQUAL "dos")
  # For DOS, names of eight and three letters, and nothing but the program,
  # its texts and the example list, a DOS text already, at the zip's root;
  # the example as EXAMPLE.DAT, so that the zip unpacked next to a list of
  # the user's never meets BBSLIST.DAT.
  set(name bbslist-${VERSION}-dos)
  file(MAKE_DIRECTORY ${stage}/${name})
  file(COPY_FILE ${BUILD}/BBSLIST.COM ${stage}/${name}/BBSLIST.COM)
  file(COPY_FILE ${SOURCE}/examples/BBSLIST.DAT ${stage}/${name}/EXAMPLE.DAT)
  dos_text(${SOURCE}/packaging/dos_readme.txt ${stage}/${name}/README.TXT)
  dos_text(${SOURCE}/packaging/copyright ${stage}/${name}/LICENSE.TXT)
  zip(${name} ROOT)
elseif(KIND STREQUAL "windows")
  set(name bbslist-${VERSION}-win64)
  run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage}/${name})
  zip(${name})
elseif(KIND STREQUAL "web")
  # The page opens from index.html in the folder; the programs are in it.
  set(name bbslist-${VERSION}-web)
  file(COPY ${BUILD}/page/ DESTINATION ${stage}/${name})
  file(COPY_FILE ${SOURCE}/packaging/web_readme.txt ${stage}/${name}/README.txt)
  file(COPY_FILE ${SOURCE}/packaging/copyright ${stage}/${name}/LICENSE.txt)
  zip(${name})
else()
  set(name bbslist-${VERSION}-linux-x86_64)
  run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage}/${name} --strip)
  # lintian's override is the .deb's own.
  file(REMOVE_RECURSE ${stage}/${name}/share/lintian)
  run(sh -c "tar --sort=name --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
--mtime=@$ENV{SOURCE_DATE_EPOCH} --format=gnu -C '${stage}' -cf - '${name}' \
| gzip -9n > '${DIST}/${name}.tar.gz'")
  run(cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${stage}/cpack)
  file(GLOB debs ${stage}/cpack/*.deb)
  file(COPY ${debs} DESTINATION ${DIST})
endif()

# The checksums of whatever packages are there, by bare name, so that
# `sha256sum -c SHA256SUMS` works in the folder.
file(GLOB packages RELATIVE ${DIST} ${DIST}/*.deb ${DIST}/*.tar.gz ${DIST}/*.zip)
list(SORT packages)
set(sums "")
foreach(package ${packages})
  file(SHA256 ${DIST}/${package} sum)
  string(APPEND sums "${sum}  ${package}\n")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")
message(STATUS "packages in ${DIST}: ${packages}")
