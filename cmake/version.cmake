# Writes the version of this build, run by the build itself (cmake -P) before
# the library is linked, so that every commit gets its own build number
# without a new configure:
#   trellis_version.h   the numbers and texts of the DLL's version resource
#   version.txt         MAJOR.MINOR.PATCH.BUILD, the name of the release
# Each file is rewritten only when its text changes.
#
# The build number is the number of commits up to HEAD (git rev-list
# --count); TRELLIS_BUILD_NUMBER, when set, replaces it. A shallow clone
# cannot count its commits: its build number is 0, as is that of a tree
# without git (a source archive), whose commit is "unknown".
#
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DVERSION=1.2.3
#         [-DTRELLIS_BUILD_NUMBER=N] -P version.cmake
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)

set(build 0)
set(commit unknown)
set(state "")
find_package(Git QUIET)
if(GIT_FOUND)
  # Only the project's own repository counts, not one that holds an unpacked
  # source archive somewhere below it.
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  set(ours FALSE)
  if(top)
    file(REAL_PATH ${top} top)
    file(REAL_PATH ${SOURCE_DIR} source)
    if(top STREQUAL source)
      set(ours TRUE)
    endif()
  endif()
  if(ours AND NOT failed AND head)
    set(commit ${head})
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --is-shallow-repository
      OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT shallow STREQUAL "true")
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-list --count HEAD
        OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(count MATCHES "^[0-9]+$")
        set(build ${count})
      endif()
    endif()
    # Changes not yet committed (untracked files aside) are said.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(changes)
      set(state ", modified")
    endif()
  endif()
endif()
if(DEFINED TRELLIS_BUILD_NUMBER AND NOT TRELLIS_BUILD_NUMBER STREQUAL "")
  set(build ${TRELLIS_BUILD_NUMBER})
endif()
# Each number of a Windows version is 16 bits.
if(build GREATER 65535)
  message(WARNING "build number ${build} is more than a version resource holds; 65535 is used")
  set(build 65535)
endif()

set(text "${major}.${minor}.${patch}.${build}")
set(header "/* The version of this build, made by cmake/version.cmake. */
#define TRELLIS_VERSION_MAJOR ${major}
#define TRELLIS_VERSION_MINOR ${minor}
#define TRELLIS_VERSION_PATCH ${patch}
#define TRELLIS_VERSION_BUILD ${build}
#define TRELLIS_VERSION_TEXT \"${text}\"
#define TRELLIS_VERSION_COMMIT \"${commit}\"
#define TRELLIS_PRODUCT_VERSION_TEXT \"${text} (commit ${commit}${state})\"
#define TRELLIS_COPYRIGHT_TEXT \"Copyright (c) the Trellis authors. All rights reserved.\"
")
function(write_if_changed file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()
write_if_changed(${BINARY_DIR}/trellis_version.h "${header}")
write_if_changed(${BINARY_DIR}/version.txt "${text}\n")
