# Tests of the host program and of the library's outside boundary: the export
# list, end-to-end scripts run by trellis-host, the demo, and a C consumer
# built against the installed package. (The public header's compile checks
# are in header.cmake.)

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
  # The pkg-config consumer is built with GCC's MinGW C compiler and GNU ld,
  # as a MinGW developer's program would be; the CMake one with this build's
  # toolchain.
  add_test(NAME host_package_consumer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/package_consumer_windows.sh
      ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/e2e/package
      ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/host_consumer ${TRELLIS_MINGW_PREFIX}-gcc ${CMAKE_OBJDUMP}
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
# undecorated, at fixed ordinals; only system DLLs are imported; the hardening
# flags and the oldest Windows are set; a version resource names it with its
# build number and commit. Checked on the build's DLL and on the stripped one
# of the release folder. Read with the MinGW binutils on the build machine,
# not under the emulator.
if(WIN32)
  add_test(NAME host_dll_boundary
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/dll_boundary_windows.sh
      ${CMAKE_OBJDUMP} ${CMAKE_OBJCOPY} $<TARGET_FILE:trellis>
      ${TRELLIS_EXPORT_NAMES_FILE} ${TRELLIS_VERSION_FILE} ${PROJECT_SOURCE_DIR}/LICENSE)
  add_test(NAME host_dll_boundary_release
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/dll_boundary_windows.sh --stripped
      ${CMAKE_OBJDUMP} ${CMAKE_OBJCOPY} ${TRELLIS_RELEASE_STAGE}/bin/trellis.dll
      ${TRELLIS_EXPORT_NAMES_FILE} ${TRELLIS_VERSION_FILE} ${PROJECT_SOURCE_DIR}/LICENSE)
endif()

# A program built with Microsoft's ABI (clang-cl, lld-link /SAFESEH, no C
# runtime, /Gd and /Gz) links against the release folder's trellis.lib and
# calls the stripped DLL, directly and through the header's pointer types.
if(WIN32)
  find_program(TRELLIS_CLANG NAMES clang clang-14)
  find_program(TRELLIS_LLD_LINK NAMES lld-link lld-link-14)
  find_program(TRELLIS_READOBJ NAMES llvm-readobj llvm-readobj-14)
  if(TRELLIS_CLANG AND TRELLIS_LLD_LINK AND TRELLIS_READOBJ)
    add_test(NAME host_msvc_consumer
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/msvc_consumer_windows.sh
        ${TRELLIS_RELEASE_STAGE} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/e2e/msvc_consumer
        ${CMAKE_CROSSCOMPILING_EMULATOR} ${TRELLIS_CLANG} ${TRELLIS_LLD_LINK} ${TRELLIS_DLLTOOL}
        ${TRELLIS_READOBJ})
    set_tests_properties(host_msvc_consumer PROPERTIES TIMEOUT 300)
  else()
    message(WARNING "clang, lld-link or llvm-readobj not found: no MSVC-ABI consumer test")
  endif()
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
