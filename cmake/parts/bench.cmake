# Benchmarks (Google Benchmark on Linux): each figure of the library beside a
# baseline measured in the same run. On Linux OpenSSL's libcrypto is a dependency of
# the benchmarks alone, never of the library. The INI benchmarks reach inside
# the library (the platform's read cache, the account registry, a module's
# intake over a login record made by the tests' record builder), so the
# program links the core library as well as the shared one. Built only with
# -DTRELLIS_BENCH=ON, which `make bench` gives its own optimised build.
if(NOT TRELLIS_BENCH)
  return()
endif()
if(WIN32)
  # The Windows benchmarks (`make bench-windows`, run under Wine): trellis.dll
  # called through LoadLibraryA beside the system's own calls, with a timing
  # loop of their own (no Google Benchmark is built for Windows); a minimal
  # DLL for the load row; the host's login description reader for the
  # sample login record.
  add_library(bench_minimal SHARED ${PROJECT_SOURCE_DIR}/bench/windows_minimal.c)
  set_target_properties(bench_minimal PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  target_link_libraries(bench_minimal PRIVATE trellis_options)
  add_executable(trellis-bench ${PROJECT_SOURCE_DIR}/bench/windows_bench.cpp)
  target_link_libraries(trellis-bench PRIVATE trellis_core trellis_host_core trellis_options)
  add_dependencies(trellis-bench trellis bench_minimal)
  target_compile_definitions(trellis-bench PRIVATE
    TRELLIS_BENCH_LIBRARY="$<TARGET_FILE:trellis>"
    TRELLIS_BENCH_MINIMAL_DLL="$<TARGET_FILE:bench_minimal>"
    TRELLIS_BENCH_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
  set_target_properties(trellis-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  return()
endif()
if(CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "TRELLIS_BENCH: cross builds other than Windows have no benchmarks")
endif()
find_package(benchmark REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
add_executable(trellis-bench
  ${PROJECT_SOURCE_DIR}/bench/accounts_bench.cpp
  ${PROJECT_SOURCE_DIR}/bench/ini_bench.cpp
  ${PROJECT_SOURCE_DIR}/bench/linkdata_bench.cpp
  ${PROJECT_SOURCE_DIR}/bench/lock_bench.cpp
  ${PROJECT_SOURCE_DIR}/bench/main.cpp
  ${PROJECT_SOURCE_DIR}/bench/security_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/login_record.cpp)
target_include_directories(trellis-bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(trellis-bench PRIVATE
  trellis trellis_core benchmark::benchmark OpenSSL::Crypto trellis_options)
# Scratch files (the 256 MiB erase file) go beside the build, on disk.
target_compile_definitions(trellis-bench PRIVATE TRELLIS_BENCH_DEFAULT_DIR="${PROJECT_BINARY_DIR}")
set_target_properties(trellis-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
