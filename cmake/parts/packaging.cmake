# The installation: `cmake --install` puts the header, the versioned library, a
# CMake package (find_package(trellis) -> trellis::trellis), a pkg-config file
# and the terms with the documents (share/doc/trellis) under the prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS trellis EXPORT trellisTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/trellis/trellis.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/trellis)

set(TRELLIS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/trellis)
install(EXPORT trellisTargets NAMESPACE trellis:: DESTINATION ${TRELLIS_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/trellisConfig.cmake.in
  ${PROJECT_BINARY_DIR}/trellisConfig.cmake
  INSTALL_DESTINATION ${TRELLIS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/trellisConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/trellisConfig.cmake ${PROJECT_BINARY_DIR}/trellisConfigVersion.cmake
  DESTINATION ${TRELLIS_CMAKE_DIR})

# The pkg-config file finds the prefix from its own place, so that the
# package works wherever `cmake --install --prefix` puts it.
file(RELATIVE_PATH TRELLIS_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${PROJECT_SOURCE_DIR}/cmake/trellis.pc.in ${PROJECT_BINARY_DIR}/trellis.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/trellis.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# README.md as a package ships it, beside the documents it links to rather than
# above them: a link "](docs/NAME)" becomes "](NAME)" when NAME is among the
# SHIPPED documents, and plain text when it is not, so that no link of the
# shipped copy leads nowhere. The copy is written to OUT at configure time and
# rewritten whenever README.md changes.
function(trellis_shipped_readme out)
  set(shipped ${ARGN})
  set(readme ${PROJECT_SOURCE_DIR}/README.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
  file(READ ${readme} text)
  string(REGEX MATCHALL "\\[[^]\n]*\\]\\(docs/[^)]*\\)" links "${text}")
  list(REMOVE_DUPLICATES links)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\[([^]]*)\\]\\(docs/([^)#]*)(#[^)]*)?\\)$" "\\1" label "${link}")
    string(REGEX REPLACE "^\\[([^]]*)\\]\\(docs/([^)#]*)(#[^)]*)?\\)$" "\\2" target "${link}")
    if(target IN_LIST shipped)
      if(label STREQUAL "docs/${target}")
        set(label "${target}")
      endif()
      string(REGEX REPLACE "^\\[[^]]*\\]\\(docs/" "[${label}](" local "${link}")
    else()
      set(local "${label}")
    endif()
    string(REPLACE "${link}" "${local}" text "${text}")
  endforeach()
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${out} "${text}")
  endif()
endfunction()

trellis_shipped_readme(${PROJECT_BINARY_DIR}/shipped/installed/README.md guide.md windows.md)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/shipped/installed/README.md
  ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/windows.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
