# The SEED cipher test cross-checks against OpenSSL's SEED-ECB (legacy
# provider) when OpenSSL is present; it is a test-only dependency.
find_package(OpenSSL)
if(OpenSSL_FOUND AND TARGET security_seed_test)
  target_link_libraries(security_seed_test PRIVATE OpenSSL::Crypto)
  target_compile_definitions(security_seed_test PRIVATE TRELLIS_HAVE_OPENSSL=1)
endif()
# Stand-ins for the protection program that the hand-over starts: one records
# the arguments it gets, one writes its process id and runs for a second.
# Real programs of the target system, so that the arguments pass through the
# platform's own command-line rules.
foreach(standin IN ITEMS drm_recorder drm_sleeper)
  add_executable(${standin} ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/${standin}.c)
  target_link_libraries(${standin} PRIVATE trellis_options)
endforeach()
if(TARGET security_processes_test)
  add_dependencies(security_processes_test drm_recorder drm_sleeper)
  target_compile_definitions(security_processes_test PRIVATE
    TRELLIS_DRM_RECORDER="$<TARGET_FILE:drm_recorder>"
    TRELLIS_DRM_SLEEPER="$<TARGET_FILE:drm_sleeper>")
endif()
