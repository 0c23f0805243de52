# Benchmarks (Google Benchmark): each figure of the library beside a baseline
# measured in the same run. Linux only; OpenSSL's libcrypto is a dependency of
# the benchmarks alone, never of the library. The INI benchmarks reach inside
# the library (the platform's read cache, the account registry, a module's
# intake over a login record made by the tests' record builder), so the
# program links the core library as well as the shared one. Built only with
# -DTRELLIS_BENCH=ON, which `make bench` gives its own optimised build.
if(NOT TRELLIS_BENCH)
  return()
endif()
if(WIN32 OR CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "TRELLIS_BENCH: the benchmarks build for Linux only")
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
