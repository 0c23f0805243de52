# The public header compiled in every mode a caller may build with, every
# warning an error; a failure stops the build. The sources use the header the
# way a host does and, where the language can say it, check that each
# export's pointer type is the type of a pointer to the export.
set(TRELLIS_HEADER_CHECK_C ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/header_check.c)
set(TRELLIS_HEADER_CHECK_CXX ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/header_check.cpp)
set(TRELLIS_HEADER_CHECK_INCLUDES ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)

# With the build's own compiler (gcc here, the MinGW compiler in the Windows
# build): C89, C99 and C11, C++98 and C++17, strict ISO.
foreach(lang_std IN ITEMS C:90 C:99 C:11 CXX:98 CXX:17)
  string(REPLACE ":" ";" lang_std ${lang_std})
  list(GET lang_std 0 lang)
  list(GET lang_std 1 std)
  string(TOLOWER "trellis_header_check_${lang}${std}" check)
  if(lang STREQUAL "C")
    add_library(${check} OBJECT ${TRELLIS_HEADER_CHECK_C})
  else()
    add_library(${check} OBJECT ${TRELLIS_HEADER_CHECK_CXX})
  endif()
  set_target_properties(${check} PROPERTIES
    ${lang}_STANDARD ${std} ${lang}_STANDARD_REQUIRED ON ${lang}_EXTENSIONS OFF)
  target_include_directories(${check} PRIVATE ${TRELLIS_HEADER_CHECK_INCLUDES})
  target_compile_options(${check} PRIVATE -pedantic -Werror)
  target_link_libraries(${check} PRIVATE trellis_options)
endforeach()

# With clang, for this machine and as clang-cl for 32-bit Windows with
# Microsoft's ABI (no Windows SDK needed: the header wants only <stddef.h> and
# <stdint.h>, which clang brings): as C and C++ with /W4 /WX, with the /Gd and
# /Gz default calling conventions, and as C89 under an old Visual C++ (2008:
# the fallbacks for <stdint.h> and the layout checks).
find_program(TRELLIS_CLANG NAMES clang clang-14)
if(NOT TRELLIS_CLANG)
  message(STATUS "clang not found: the public header is checked with ${CMAKE_C_COMPILER_ID} only")
  return()
endif()
set(TRELLIS_HEADER_CHECK_DIR ${CMAKE_CURRENT_BINARY_DIR}/header_check)
set(TRELLIS_CLANG_CL ${TRELLIS_CLANG} --driver-mode=cl --target=i686-pc-windows-msvc /nologo /W4 /WX)
set(TRELLIS_HEADER_CHECKS)
list(TRANSFORM TRELLIS_HEADER_CHECK_INCLUDES PREPEND -I OUTPUT_VARIABLE TRELLIS_HEADER_CHECK_FLAGS)
foreach(mode IN ITEMS c89 c99 c11 c++98 c++17)
  if(mode MATCHES "^c\\+\\+")
    set(source ${TRELLIS_HEADER_CHECK_CXX})
    set(driver ${TRELLIS_CLANG} -x c++)
  else()
    set(source ${TRELLIS_HEADER_CHECK_C})
    set(driver ${TRELLIS_CLANG} -x c)
  endif()
  string(REPLACE "+" "x" name "clang-${mode}")
  add_custom_command(OUTPUT ${TRELLIS_HEADER_CHECK_DIR}/${name}.o
    COMMAND ${driver} -std=${mode} -pedantic -Wall -Wextra -Werror ${TRELLIS_HEADER_CHECK_FLAGS}
      -c ${source} -o ${TRELLIS_HEADER_CHECK_DIR}/${name}.o
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/include/trellis/trellis.h ${TRELLIS_EXPORT_LIST}
    COMMENT "Checking the public header: clang -std=${mode} -pedantic"
    VERBATIM)
  list(APPEND TRELLIS_HEADER_CHECKS ${TRELLIS_HEADER_CHECK_DIR}/${name}.o)
endforeach()
foreach(mode IN ITEMS c-Gd c-Gz cxx-Gd cxx-Gz c89-vc2008)
  set(flags)
  if(mode MATCHES "^cxx")
    set(source ${TRELLIS_HEADER_CHECK_CXX})
    list(APPEND flags /TP)
  else()
    set(source ${TRELLIS_HEADER_CHECK_C})
    list(APPEND flags /TC)
  endif()
  if(mode MATCHES "Gz$")
    list(APPEND flags /Gz)
  elseif(mode MATCHES "vc2008$")
    list(APPEND flags -fms-compatibility-version=15.00 /clang:-std=c89)
  else()
    list(APPEND flags /Gd)
  endif()
  add_custom_command(OUTPUT ${TRELLIS_HEADER_CHECK_DIR}/clang-cl-${mode}.obj
    COMMAND ${TRELLIS_CLANG_CL} ${flags} ${TRELLIS_HEADER_CHECK_FLAGS}
      /c /Fo${TRELLIS_HEADER_CHECK_DIR}/clang-cl-${mode}.obj -- ${source}
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/include/trellis/trellis.h ${TRELLIS_EXPORT_LIST}
    COMMENT "Checking the public header: clang-cl /W4 /WX ${flags}"
    VERBATIM)
  list(APPEND TRELLIS_HEADER_CHECKS ${TRELLIS_HEADER_CHECK_DIR}/clang-cl-${mode}.obj)
endforeach()
file(MAKE_DIRECTORY ${TRELLIS_HEADER_CHECK_DIR})
add_custom_target(trellis_header_checks ALL DEPENDS ${TRELLIS_HEADER_CHECKS})
