# The item-master library for tests: the reference library with its item
# master file, and a fixture library that lacks one of the functions.
add_library(codeledger_partial MODULE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/codeledger_partial.c)
set_target_properties(codeledger_partial PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(codeledger_partial PRIVATE trellis_options)
add_dependencies(trellis_test_support CodeLedger codeledger_partial)
target_compile_definitions(trellis_test_support PUBLIC
  TRELLIS_CODELEDGER_LIBRARY="$<TARGET_FILE:CodeLedger>"
  TRELLIS_CODELEDGER_MASTER="${PROJECT_BINARY_DIR}/itemmaster.txt"
  TRELLIS_CODELEDGER_PARTIAL="$<TARGET_FILE:codeledger_partial>")
