# cmake --install puts the program, its manual page and its documents in their
# usual places; cpack makes a Debian package of them on Linux, and a ZIP and an
# installer on Windows. The version is project()'s, the dates are the build's
# SOURCE_DATE_EPOCH (cmake/Reproducible.cmake).
include(GNUInstallDirs)

set(ZODIAC_PACKAGE_MAINTAINER "The zodiac developers <zodiac@zodiac.invalid>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")
set(zodiac_vendor "The zodiac developers")

if(WIN32)
  # A Windows user opens the folder: the documents sit beside bin\.
  install(FILES README.md LICENSE DESTINATION .)
  add_subdirectory(packaging/windows)
else()
  # The manual page, compressed as Debian wants it: gzip -9n stores no name or time.
  configure_file(doc/zodiac.1.in "${PROJECT_BINARY_DIR}/zodiac.1" @ONLY)
  find_program(ZODIAC_GZIP gzip REQUIRED)
  execute_process(
    COMMAND "${ZODIAC_GZIP}" -9nc "${PROJECT_BINARY_DIR}/zodiac.1"
    OUTPUT_FILE "${PROJECT_BINARY_DIR}/zodiac.1.gz" COMMAND_ERROR_IS_FATAL ANY)
  install(FILES "${PROJECT_BINARY_DIR}/zodiac.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

  # The changelog's latest entry is this version, dated by the last commit.
  string(TIMESTAMP ZODIAC_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(packaging/debian/changelog.in "${PROJECT_BINARY_DIR}/changelog" @ONLY)
  execute_process(
    COMMAND "${ZODIAC_GZIP}" -9nc "${PROJECT_BINARY_DIR}/changelog"
    OUTPUT_FILE "${PROJECT_BINARY_DIR}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)

  # The copyright file carries LICENSE's notice and text, in Debian's format.
  file(READ LICENSE license)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
  if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line followed by the licence text")
  endif()
  set(ZODIAC_COPYRIGHT "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" ZODIAC_LICENSE_TEXT)
  string(REPLACE "\n\n" "\n.\n" ZODIAC_LICENSE_TEXT "${ZODIAC_LICENSE_TEXT}")
  string(REPLACE "\n" "\n " ZODIAC_LICENSE_TEXT " ${ZODIAC_LICENSE_TEXT}")
  configure_file(packaging/debian/copyright.in "${PROJECT_BINARY_DIR}/copyright" @ONLY)

  # Any install gets the documents, LICENSE among them. The files that only a
  # Debian package needs are the component `debian`, which a plain `cmake
  # --install` leaves out; the .deb takes them in and leaves out LICENSE (the
  # component `licence`), whose text its copyright file carries: lintian wants
  # no second licence file in /usr/share/doc.
  install(FILES README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")
  install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT licence)
  install(FILES "${PROJECT_BINARY_DIR}/copyright" "${PROJECT_BINARY_DIR}/changelog.gz"
          DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES packaging/debian/lintian-overrides
          DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME zodiac
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME zodiac)
set(CPACK_PACKAGE_VENDOR "${zodiac_vendor}")
set(CPACK_PACKAGE_CONTACT "${ZODIAC_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "zodiac asks for a name, a birth month and a birth day, and
writes the sun sign that the date falls in, named in Chinese, with a short
portrait of its character. It writes Simplified Chinese in GBK to files
and pipes, and shows it in UTF-8 at a UTF-8 terminal.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)
# The build's date for cpack's tools, and for the staged files; no compiler
# notes in the binaries; the same modes in a .deb whatever the umask.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/packaging/cpack_project.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/stage.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/normalise_deb.cmake")
set(CPACK_ZODIAC_AR "${CMAKE_AR}")
set(CPACK_ZODIAC_SOURCE_DATE_EPOCH "${ZODIAC_SOURCE_DATE_EPOCH}")
set(CPACK_ZODIAC_OBJCOPY "${CMAKE_OBJCOPY}")
# The source release, zodiac-<version>.tar.xz (the package_source target): the
# files that git tracks (packaging/stage_sources.cmake), dated like the build's
# outputs, so that a build of the unpacked tree, where there is no git, takes
# the same date from them (cmake/Reproducible.cmake).
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}")
set(CPACK_ZODIAC_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_ZODIAC_GIT "${GIT_EXECUTABLE}")
# The sources of what the static program embeds, which cpack's Debian generator
# cannot write: normalise_deb.cmake reads them from the program's link map
# (cmake/BuiltUsing.cmake) and adds them to the package's control file.
if(ZODIAC_MUSL)
  find_program(ZODIAC_DPKG_QUERY dpkg-query)
  find_program(ZODIAC_TAR tar)
  if(ZODIAC_DPKG_QUERY AND ZODIAC_TAR)
    set(CPACK_ZODIAC_LINK_MAP "${PROJECT_BINARY_DIR}/zodiac.map")
    set(CPACK_ZODIAC_BUILT_USING_SCRIPT "${PROJECT_SOURCE_DIR}/cmake/BuiltUsing.cmake")
    set(CPACK_ZODIAC_TAR "${ZODIAC_TAR}")
    set(CPACK_ZODIAC_GZIP "${ZODIAC_GZIP}")
  else()
    message(STATUS "No dpkg-query or tar: the Debian package names no Built-Using source")
  endif()
endif()

# Debian
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# cpack asks dpkg for the machine's architecture; a cross-built package is the
# target's, in Debian's name for it.
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(zodiac_debian_architectures aarch64=arm64 x86_64=amd64)
  foreach(pair IN LISTS zodiac_debian_architectures)
    if(pair MATCHES "^${CMAKE_SYSTEM_PROCESSOR}=(.*)$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(FATAL_ERROR "No Debian architecture is known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION misc)

# Windows: a ZIP, and an installer (NSIS) into "Program Files\zodiac", made from
# the project's own script (packaging/windows/NSIS.template.in): a licence page,
# a Start-menu shortcut and the choice to put the program on PATH, which its own
# path_entry.exe edits. Its uninstaller removes all of it.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY zodiac)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY zodiac)
set(CPACK_NSIS_PACKAGE_NAME zodiac)
set(CPACK_NSIS_DISPLAY_NAME zodiac)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
if(WIN32)
  set(CPACK_MODULE_PATH "${PROJECT_SOURCE_DIR}/packaging/windows")
  get_target_property(path_entry_folder zodiac_path_entry_tool RUNTIME_OUTPUT_DIRECTORY)
  set(CPACK_ZODIAC_PATH_ENTRY "${path_entry_folder}/path_entry.exe")
  # Uninstall.exe, which runs the uninstaller and ends with its exit status.
  set(CPACK_ZODIAC_UNINSTALL_LAUNCHER "${PROJECT_SOURCE_DIR}/packaging/windows/uninstall_launcher.nsi")
  # For the installer's version resource.
  set(CPACK_ZODIAC_FILE_VERSION "${zodiac_file_version}")
  file(STRINGS LICENSE CPACK_ZODIAC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  set(CPACK_GENERATOR ZIP)
  find_program(ZODIAC_MAKENSIS makensis)
  if(ZODIAC_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
    set(CPACK_ZODIAC_MAKENSIS "${ZODIAC_MAKENSIS}")
  else()
    message(STATUS "makensis not found (Debian package nsis): cpack makes no installer")
  endif()
else()
  set(CPACK_GENERATOR DEB)
  # One package of the files without a component of their own (CMake's
  # "Unspecified") and of Debian's.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified debian)
endif()
include(CPack)
