# A small shared library for the library-loading tests of the platform layer;
# the test program gets its path and copies it under Windows-style names.
add_library(trellis_platform_testlib SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/platform_testlib.c)
if(TARGET platform_system_test)
  add_dependencies(platform_system_test trellis_platform_testlib)
  target_compile_definitions(platform_system_test PRIVATE
    TRELLIS_PLATFORM_TESTLIB="$<TARGET_FILE:trellis_platform_testlib>")
endif()
