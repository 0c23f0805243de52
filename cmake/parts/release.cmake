# The release: the version of the build, the MSVC import library, the set of
# artefacts that `make windows` and `make demo` build, and the archive of
# `make release`.

# ---- Version ---------------------------------------------------------------
# cmake/version.cmake writes trellis_version.h (read by the DLL's version
# resource) and version.txt at every build, so that a new commit gets its
# build number without a new configure; an unchanged version touches nothing.
set(TRELLIS_BUILD_NUMBER "" CACHE STRING
  "The version's fourth number (empty: the number of commits up to HEAD)")
add_custom_target(trellis_version
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${PROJECT_BINARY_DIR}
    -DVERSION=${PROJECT_VERSION} -DTRELLIS_BUILD_NUMBER=${TRELLIS_BUILD_NUMBER}
    -P ${PROJECT_SOURCE_DIR}/cmake/version.cmake
  BYPRODUCTS ${PROJECT_BINARY_DIR}/trellis_version.h ${PROJECT_BINARY_DIR}/version.txt
  VERBATIM)
add_dependencies(trellis trellis_version)
set(TRELLIS_VERSION_FILE ${PROJECT_BINARY_DIR}/version.txt)
if(WIN32)
  set_source_files_properties(${PROJECT_BINARY_DIR}/trellis.rc PROPERTIES
    OBJECT_DEPENDS ${PROJECT_BINARY_DIR}/trellis_version.h)
endif()

# ---- The artefacts of a build ------------------------------------------------
# The library, the host program and the item-master library it loads; on
# Windows also the protection program's stand-in that the host stages, the
# MSVC import library, and the release's folder (below).
add_custom_target(trellis-artefacts)
add_dependencies(trellis-artefacts trellis trellis-host CodeLedger)

set(TRELLIS_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH "Where the release archive is written")
set(TRELLIS_RELEASE_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/release.sh)
trellis_shipped_readme(${PROJECT_BINARY_DIR}/shipped/win32/README.md guide.md windows.md)
set(TRELLIS_RELEASE_DOCS
  ${PROJECT_BINARY_DIR}/shipped/win32/README.md ${PROJECT_SOURCE_DIR}/docs/guide.md
  ${PROJECT_SOURCE_DIR}/docs/windows.md)
set(TRELLIS_RELEASE_NOTICES
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES)

if(WIN32)
  # The import library for Microsoft's linker (and lld-link), made from the
  # module-definition file: MinGW's libtrellis.dll.a carries objects that
  # link.exe refuses under /SAFESEH.
  find_program(TRELLIS_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
  if(NOT TRELLIS_DLLTOOL)
    message(FATAL_ERROR "llvm-dlltool not found: it makes trellis.lib (Debian package llvm)")
  endif()
  set(TRELLIS_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/trellis.lib)
  add_custom_command(OUTPUT ${TRELLIS_MSVC_IMPORT_LIBRARY}
    COMMAND ${TRELLIS_DLLTOOL} -m i386 -d ${TRELLIS_DEF_FILE} -l ${TRELLIS_MSVC_IMPORT_LIBRARY}
    DEPENDS ${TRELLIS_DEF_FILE}
    COMMENT "Making the MSVC import library trellis.lib"
    VERBATIM)
  add_custom_target(trellis_msvc_import_library ALL DEPENDS ${TRELLIS_MSVC_IMPORT_LIBRARY})

  # The release's folder, as the zip holds it: the stripped DLL and host,
  # both import libraries, the module-definition file, the header, the PDB,
  # the documents and the notices. Part of every build, so that the
  # tests of the Windows build use what ships.
  set(TRELLIS_RELEASE_STAGE ${PROJECT_BINARY_DIR}/release/trellis-win32)
  add_custom_command(OUTPUT ${TRELLIS_RELEASE_STAGE}.stamp
    COMMAND bash ${TRELLIS_RELEASE_SCRIPT} stage-win32 ${TRELLIS_RELEASE_STAGE}
      ${CMAKE_STRIP} $<TARGET_FILE:trellis> $<TARGET_FILE:trellis-host>
      $<TARGET_LINKER_FILE:trellis> ${TRELLIS_MSVC_IMPORT_LIBRARY} ${TRELLIS_DEF_FILE}
      ${PROJECT_SOURCE_DIR}/include/trellis/trellis.h
      ${TRELLIS_RELEASE_DOCS} ${TRELLIS_RELEASE_NOTICES}
    COMMAND ${CMAKE_COMMAND} -E touch ${TRELLIS_RELEASE_STAGE}.stamp
    DEPENDS trellis trellis-host ${TRELLIS_MSVC_IMPORT_LIBRARY} ${TRELLIS_DEF_FILE}
      ${PROJECT_SOURCE_DIR}/include/trellis/trellis.h ${TRELLIS_RELEASE_DOCS}
      ${TRELLIS_RELEASE_NOTICES} ${TRELLIS_RELEASE_SCRIPT}
    COMMENT "Staging the release folder release/trellis-win32"
    VERBATIM)
  add_custom_target(trellis_release_stage ALL DEPENDS ${TRELLIS_RELEASE_STAGE}.stamp)
  add_dependencies(trellis-artefacts ZeradODE trellis_msvc_import_library trellis_release_stage)

  # `release-archive`: the zip of that folder under TRELLIS_DIST_DIR, checked.
  add_custom_target(release-archive
    COMMAND bash ${TRELLIS_RELEASE_SCRIPT} archive-win32 ${TRELLIS_RELEASE_STAGE}
      ${TRELLIS_VERSION_FILE} ${TRELLIS_DIST_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
    VERBATIM)
  add_dependencies(release-archive trellis-artefacts)
else()
  # `release-archive`: the installed tree (library stripped, its debug file
  # beside it) as a .tar.gz under TRELLIS_DIST_DIR, checked.
  set(TRELLIS_RELEASE_STAGE ${PROJECT_BINARY_DIR}/release/trellis-linux-${CMAKE_SYSTEM_PROCESSOR})
  add_custom_target(release-archive
    COMMAND bash ${TRELLIS_RELEASE_SCRIPT} archive-linux ${TRELLIS_RELEASE_STAGE}
      ${TRELLIS_VERSION_FILE} ${TRELLIS_DIST_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
      ${CMAKE_STRIP} ${CMAKE_OBJCOPY}
    VERBATIM)
  add_dependencies(release-archive trellis)
endif()
