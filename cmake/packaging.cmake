# Installation of the manual page and the sample XP directory, and the Debian package.
include(GNUInstallDirs)

# The manual page gets the version from project(VERSION), as the program does.
configure_file(${CMAKE_SOURCE_DIR}/doc/korvaxi.1 ${CMAKE_BINARY_DIR}/doc/korvaxi.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/doc/korvaxi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/xp DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvaxi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KORVAXI maintainers <korvaxi@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "attach files to outgoing messages of the mail program XP")
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen text-mode tool: XP starts it on an outgoing message, the user picks\nfiles in a file selector, and each file becomes a base64 MIME part of the message,\nwhich is delivered into XP's import directory.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
find_program(KORVAXI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KORVAXI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libncursesw6, libtinfo6")
endif()
include(CPack)
