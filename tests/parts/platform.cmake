# Fixtures of the platform layer's tests.

# A small shared library for the library-loading tests; the test program gets
# its path and copies it under Windows-style names.
add_library(trellis_platform_testlib SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/platform_testlib.c)
target_link_libraries(trellis_platform_testlib PRIVATE trellis_options)

# A second process that writes an INI file through the platform of the build.
add_executable(platform_ini_writer ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/platform_ini_writer.cpp)
target_link_libraries(platform_ini_writer PRIVATE trellis_core trellis_options)

# A process that saves one INI section over and over until it is killed.
add_executable(platform_ini_saver ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/platform_ini_saver.cpp)
target_link_libraries(platform_ini_saver PRIVATE trellis_core trellis_options)

# A stand-in program for the process tests: writes the command line and the
# arguments it received to a file, sleeps, or just ends.
add_executable(platform_child ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/platform_child.c)
target_link_libraries(platform_child PRIVATE trellis_options)

if(TARGET platform_system_test)
  add_dependencies(platform_system_test trellis_platform_testlib platform_child)
  target_compile_definitions(platform_system_test PRIVATE
    TRELLIS_PLATFORM_TESTLIB="$<TARGET_FILE:trellis_platform_testlib>"
    TRELLIS_PLATFORM_CHILD="$<TARGET_FILE:platform_child>")
  if(WIN32)
    # Built command lines are split back with CommandLineToArgvW.
    target_link_libraries(platform_system_test PRIVATE shell32)
  endif()
endif()
if(TARGET platform_ini_test)
  add_dependencies(platform_ini_test platform_ini_writer platform_ini_saver platform_child)
  target_compile_definitions(platform_ini_test PRIVATE
    TRELLIS_PLATFORM_INI_WRITER="$<TARGET_FILE:platform_ini_writer>"
    TRELLIS_PLATFORM_INI_SAVER="$<TARGET_FILE:platform_ini_saver>"
    TRELLIS_PLATFORM_CHILD="$<TARGET_FILE:platform_child>")
endif()
