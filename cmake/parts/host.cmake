# The command-line host (trellis-host): loads the built library at run time
# (dlopen, LoadLibraryA on Windows) like the trading client does. Its pieces are a static library so that the
# host's own tests link them directly.
file(GLOB TRELLIS_HOST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/trellis_host/*.cpp)
list(REMOVE_ITEM TRELLIS_HOST_SOURCES ${PROJECT_SOURCE_DIR}/tools/trellis_host/main.cpp)
add_library(trellis_host_core STATIC ${TRELLIS_HOST_SOURCES})
# src: the library's export list and login record layout, which the call
# table and the login description are made from.
target_include_directories(trellis_host_core PUBLIC
  ${PROJECT_SOURCE_DIR}/tools/trellis_host ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(trellis_host_core PUBLIC ${CMAKE_DL_LIBS})

add_executable(trellis-host ${PROJECT_SOURCE_DIR}/tools/trellis_host/main.cpp)
target_link_libraries(trellis-host PRIVATE trellis_host_core)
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
  set_target_properties(ZeradODE PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  add_dependencies(trellis-host ZeradODE)
endif()
