# cmake --install puts the executable and its manual page in their usual places;
# cpack -G DEB makes a Debian package of them. The executable is linked
# statically, so the package depends on nothing.
include(GNUInstallDirs)

configure_file(doc/zodiac.1.in "${PROJECT_BINARY_DIR}/zodiac.1" @ONLY)
install(TARGETS zodiac RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
if(NOT WIN32)
  install(FILES "${PROJECT_BINARY_DIR}/zodiac.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()

set(CPACK_PACKAGE_NAME zodiac)
set(CPACK_PACKAGE_CONTACT "The zodiac developers <zodiac@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "zodiac asks for a name, a birth month and a birth day, and
writes the sun sign that the date falls in, named in Chinese, with a short
portrait of its character. It writes Simplified Chinese in GBK: on a UTF-8
terminal, run it under luit.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS luit)
set(CPACK_STRIP_FILES ON)
include(CPack)
