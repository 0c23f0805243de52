# Benchmarks (Google Benchmark): each figure of the library beside a baseline
# measured in the same run. Linux only; OpenSSL's libcrypto is a dependency of
# the benchmarks alone, never of the library.
if(TRELLIS_BENCH AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  find_package(benchmark REQUIRED)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  file(GLOB TRELLIS_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  add_executable(trellis-bench ${TRELLIS_BENCH_SOURCES})
  target_link_libraries(trellis-bench PRIVATE trellis benchmark::benchmark OpenSSL::Crypto)
  # Scratch files (the 256 MiB erase file) go beside the build, on disk.
  target_compile_definitions(trellis-bench PRIVATE TRELLIS_BENCH_DEFAULT_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(trellis-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
