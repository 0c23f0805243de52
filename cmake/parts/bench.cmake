# Benchmarks (Google Benchmark): each figure beside a baseline measured in the
# same run. Linux only. The INI benchmarks reach inside the library (the
# platform's read cache, the account registry), so the program links the
# core library as well as the shared one.
if(TRELLIS_BENCH AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  find_package(benchmark REQUIRED)
  file(GLOB TRELLIS_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  add_executable(trellis-bench ${TRELLIS_BENCH_SOURCES})
  target_link_libraries(trellis-bench PRIVATE trellis trellis_core benchmark::benchmark)
  # Scratch files go beside the build, on disk.
  target_compile_definitions(trellis-bench PRIVATE TRELLIS_BENCH_DEFAULT_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(trellis-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
