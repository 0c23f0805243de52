# The reference item-master library: a stand-in for the trading client's own
# "CodeLedger.dll", built as CodeLedger.so (no "lib" prefix, so the platform's
# ".dll" to ".so" mapping finds it) with its item master file beside it.
add_library(CodeLedger MODULE ${PROJECT_SOURCE_DIR}/tools/codeledger/codeledger.c)
set_target_properties(CodeLedger PROPERTIES
  OUTPUT_NAME "CodeLedger"
  PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
target_link_libraries(CodeLedger PRIVATE ${CMAKE_DL_LIBS} trellis_options)
configure_file(${PROJECT_SOURCE_DIR}/tools/codeledger/itemmaster.txt
  ${PROJECT_BINARY_DIR}/itemmaster.txt COPYONLY)
