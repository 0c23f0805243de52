# Tests of the host program and of the library's outside boundary: the public
# header as C99, the export list, end-to-end scripts run by trellis-host, the
# demo, and a C consumer built against the installed package.

# The public header must compile as strict C99; this is part of the build.
add_library(trellis_c99_header_check OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/host_c99_header.c)
target_include_directories(trellis_c99_header_check PRIVATE ${PROJECT_SOURCE_DIR}/include)
set_target_properties(trellis_c99_header_check PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(trellis_c99_header_check PRIVATE -Werror)
target_link_libraries(trellis_c99_header_check PRIVATE trellis_options)

# The host's own pieces (login description, scripts, signature table).
foreach(t host_tools_test host_doctor_test bad_input_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE trellis_host_core)
    add_dependencies(${t} trellis-host)
  endif()
endforeach()

# End-to-end scripts: tests/e2e/NAME.trellis run against the built library,
# output compared with tests/e2e/NAME.expected. Each stages its own copy of the
# sample installation; --strict fails a script that reaches an export the
# library lacks.
foreach(name IN ITEMS accounts bookkeeping linkdata road security session)
  add_test(NAME e2e_${name}
    COMMAND trellis-host run ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${name}.trellis
      --expect ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${name}.expected
      --stage ${PROJECT_BINARY_DIR}/e2e/${name} --strict)
  set_tests_properties(e2e_${name} PROPERTIES TIMEOUT 120)
endforeach()

# The guided tour of the demo, as a script with its expected output.
add_test(NAME e2e_tour
  COMMAND trellis-host run ${PROJECT_SOURCE_DIR}/examples/tour.trellis
    --expect ${CMAKE_CURRENT_SOURCE_DIR}/e2e/tour.expected
    --stage ${PROJECT_BINARY_DIR}/e2e/tour --strict)
set_tests_properties(e2e_tour PROPERTIES TIMEOUT 120)

# A staged installation whose path has blanks: the staged copy of the host
# gets its arguments back whole (on Windows through a quoted command line).
add_test(NAME host_stage_with_blanks
  COMMAND trellis-host run ${CMAKE_CURRENT_SOURCE_DIR}/e2e/road.trellis
    --expect ${CMAKE_CURRENT_SOURCE_DIR}/e2e/road.expected
    --stage "${PROJECT_BINARY_DIR}/e2e/with blanks/road" --strict)
set_tests_properties(host_stage_with_blanks PROPERTIES TIMEOUT 120)

# The demo of `make demo` runs through without a missing export.
add_test(NAME host_demo
  COMMAND trellis-host demo --stage ${PROJECT_BINARY_DIR}/e2e/demo --strict)
set_tests_properties(host_demo PROPERTIES TIMEOUT 120)

# Install into a temporary prefix and build a C consumer with find_package and
# with pkg-config. On Windows the consumer is built with the MinGW C compiler
# and runs under the emulator with the installed trellis.dll beside it.
if(WIN32)
  # The consumer is configured from another folder: the toolchain file by
  # its full path, however it was given to this build.
  file(REAL_PATH ${CMAKE_TOOLCHAIN_FILE} TRELLIS_TOOLCHAIN_FILE BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
  add_test(NAME host_package_consumer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/package_consumer_windows.sh
      ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/e2e/package
      ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/host_consumer ${CMAKE_C_COMPILER} ${CMAKE_OBJDUMP}
      ${TRELLIS_TOOLCHAIN_FILE} ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  set(TRELLIS_CONSUMER_FLAGS "")
  if(TRELLIS_SANITIZE)
    set(TRELLIS_CONSUMER_FLAGS "-fsanitize=address,undefined")
  endif()
  add_test(NAME host_package_consumer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/package_consumer.sh
      ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/e2e/package
      ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/host_consumer "${TRELLIS_CONSUMER_FLAGS}")
endif()
set_tests_properties(host_package_consumer PROPERTIES TIMEOUT 300)

# The DLL as Windows' loader sees it: the export table is exactly the list,
# undecorated; only system DLLs are imported; a version resource names it.
# Read with the MinGW binutils on the build machine, not under the emulator.
if(WIN32)
  add_test(NAME host_dll_boundary
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/dll_boundary_windows.sh
      ${CMAKE_OBJDUMP} ${CMAKE_OBJCOPY} $<TARGET_FILE:trellis>
      ${TRELLIS_EXPORT_NAMES_FILE} ${PROJECT_VERSION})
endif()

# trellis-host doctor: the installation the demo stages gives no problem, and
# each of a table of broken copies of it gives its one finding, in text and
# in JSON (on Windows also the code page under a non-Korean locale and the
# trellis.dll beside the program).
add_test(NAME host_doctor
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/doctor.sh ${PROJECT_BINARY_DIR}/e2e/doctor
    $<TARGET_FILE:codeledger_partial> ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:trellis-host>)
set_tests_properties(host_doctor PROPERTIES TIMEOUT 900)

# The command line: a malformed script is refused with its file and line
# before anything runs, and `record` writes the 9165-byte login record.
add_test(NAME host_script_error
  COMMAND trellis-host run ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/host_bad.trellis
    --stage ${PROJECT_BINARY_DIR}/e2e/bad)
set_tests_properties(host_script_error PROPERTIES
  PASS_REGULAR_EXPRESSION "host_bad.trellis:3: unknown call GetEmployeNum")
# The host program comes last, after the emulator when there is one.
add_test(NAME host_record
  COMMAND sh -c "out=$1 description=$2; shift 2; mkdir -p \"$(dirname \"$out\")\" && \"$@\" record \"$description\" -o \"$out\" && test \"$(wc -c < \"$out\")\" -eq 9165"
    sh ${PROJECT_BINARY_DIR}/e2e/login.bin ${PROJECT_SOURCE_DIR}/examples/login.txt
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:trellis-host>)
