# The command-line host (trellis-host): loads the built library at run time
# (dlopen, LoadLibraryA on Windows) like the trading client does. Its pieces
# are a static library so that the host's own tests and the fuzzers link them
# directly. It reads src/ for the library's export list and login record
# layout, which its call table and login description are made from.
set(TRELLIS_HOST_DIR ${PROJECT_SOURCE_DIR}/tools/trellis_host)
add_library(trellis_host_core STATIC
  ${TRELLIS_HOST_DIR}/doctor.cpp
  ${TRELLIS_HOST_DIR}/doctor_system.cpp
  ${TRELLIS_HOST_DIR}/exports_table.cpp
  ${TRELLIS_HOST_DIR}/login_description.cpp
  ${TRELLIS_HOST_DIR}/os.cpp
  ${TRELLIS_HOST_DIR}/script_compare.cpp
  ${TRELLIS_HOST_DIR}/script_lexer.cpp
  ${TRELLIS_HOST_DIR}/script_parse.cpp
  ${TRELLIS_HOST_DIR}/script_run.cpp
  ${TRELLIS_HOST_DIR}/stage.cpp
  ${TRELLIS_HOST_DIR}/text.cpp)
target_include_directories(trellis_host_core PUBLIC
  ${TRELLIS_HOST_DIR} ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(trellis_host_core PUBLIC ${CMAKE_DL_LIBS} PRIVATE trellis_options)
# The doctor reads an installation with the library's own rules: its INI
# engine, path mapping and table of installation files, from the core.
target_link_libraries(trellis_host_core PUBLIC trellis_core)
target_compile_definitions(trellis_host_core PRIVATE TRELLIS_HOST_VERSION="${PROJECT_VERSION}"
  TRELLIS_WINDOWS_MIN_MAJOR=${TRELLIS_WINDOWS_MIN_MAJOR}
  TRELLIS_WINDOWS_MIN_MINOR=${TRELLIS_WINDOWS_MIN_MINOR})
if(WIN32)
  # The version resource of trellis.dll (GetFileVersionInfoA).
  target_link_libraries(trellis_host_core PRIVATE version)
endif()

add_executable(trellis-host ${TRELLIS_HOST_DIR}/main.cpp)
target_link_libraries(trellis-host PRIVATE trellis_host_core trellis_options)
target_compile_definitions(trellis-host PRIVATE
  TRELLIS_HOST_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
set_target_properties(trellis-host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# The host loads these at run time; build them with it.
add_dependencies(trellis-host trellis)
if(TARGET CodeLedger)
  add_dependencies(trellis-host CodeLedger)
endif()

# The sample installation's protection program is a shell script; Windows
# needs a program of its own, which the host stages in its place.
if(WIN32)
  add_executable(ZeradODE ${PROJECT_SOURCE_DIR}/tools/zeradode/zeradode.c)
  target_link_libraries(ZeradODE PRIVATE trellis_options)
  set_target_properties(ZeradODE PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  add_dependencies(trellis-host ZeradODE)
endif()
