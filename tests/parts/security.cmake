# The SEED cipher test cross-checks against OpenSSL's SEED-ECB (legacy
# provider) when OpenSSL is present; it is a test-only dependency.
find_package(OpenSSL)
if(OpenSSL_FOUND AND TARGET security_seed_test)
  target_link_libraries(security_seed_test PRIVATE OpenSSL::Crypto)
  target_compile_definitions(security_seed_test PRIVATE TRELLIS_HAVE_OPENSSL=1)
endif()
