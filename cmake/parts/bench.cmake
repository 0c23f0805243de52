# Benchmarks (Google Benchmark): each figure of the library beside a baseline
# measured in the same run. Linux only; OpenSSL's libcrypto is a dependency of
# the benchmarks alone, never of the library. The INI benchmarks reach inside
# the library (the platform's read cache, the account registry, a module's
# intake over a login record made by the tests' record builder), so the
# program links the core library as well as the shared one.
if(TRELLIS_BENCH AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  find_package(benchmark REQUIRED)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  file(GLOB TRELLIS_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  add_executable(trellis-bench ${TRELLIS_BENCH_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/login_record.cpp)
  target_include_directories(trellis-bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(trellis-bench PRIVATE trellis trellis_core benchmark::benchmark OpenSSL::Crypto)
  # Scratch files (the 256 MiB erase file) go beside the build, on disk.
  target_compile_definitions(trellis-bench PRIVATE TRELLIS_BENCH_DEFAULT_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(trellis-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
