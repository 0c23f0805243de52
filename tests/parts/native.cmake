# The library as a native Windows DLL: loaded and unloaded many times, a call
# running on another thread at the unload (with the slow stand-in of the
# protection program), its import table; and two processes appending to the
# lock log at once.
if(TARGET dll_lifecycle_test)
  add_dependencies(dll_lifecycle_test drm_sleeper)
  target_compile_definitions(dll_lifecycle_test PRIVATE
    TRELLIS_DRM_SLEEPER="$<TARGET_FILE:drm_sleeper>")
endif()

# A client instance appending to the lock log, for the two-process test.
add_executable(lock_log_writer ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/lock_log_writer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/login_record.cpp)
target_include_directories(lock_log_writer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lock_log_writer PRIVATE trellis_core trellis_options)
if(TARGET platform_append_test)
  add_dependencies(platform_append_test lock_log_writer trellis)
  target_compile_definitions(platform_append_test PRIVATE
    TRELLIS_LOCK_LOG_WRITER="$<TARGET_FILE:lock_log_writer>")
endif()

# The per-thread blocks of the Windows build, with the C++ runtime's thread
# variables that the DLL keeps in them, and the stack protector's guard.
if(WIN32)
  add_executable(platform_thread_state_test ${CMAKE_CURRENT_SOURCE_DIR}/platform_thread_state_test.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/win32_runtime.cpp)
  target_link_libraries(platform_thread_state_test PRIVATE
    trellis_test_support GTest::gtest_main trellis_options)
  gtest_discover_tests(platform_thread_state_test DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE ${TRELLIS_GTEST_DISCOVERY} PROPERTIES ENVIRONMENT "TRELLIS_DEBUG_OUTPUT=")
endif()
