# Installation of the manual page, the package's documents and the sample XP directory,
# and the Debian package.
include(GNUInstallDirs)

set(KORVAXI_MAINTAINER "KORVAXI maintainers <maintainers@korvaxi.example>"
    CACHE STRING "Maintainer of the Debian package, as Name <address>")

# The changelog's newest entry must be this version, or the package would contradict itself.
file(STRINGS ${CMAKE_SOURCE_DIR}/doc/changelog korvaxi_changelog_top LIMIT_COUNT 1)
if(NOT korvaxi_changelog_top MATCHES "^korvaxi \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "doc/changelog begins with '${korvaxi_changelog_top}': add an entry "
                      "for version ${PROJECT_VERSION} at its top")
endif()

# The manual page with the version filled in, and the documents compressed as a
# distribution ships them (gzip -n: no name or time stamp, so the bytes are the same
# in every build).
find_program(KORVAXI_GZIP gzip REQUIRED)
set(korvaxi_docs ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/doc/korvaxi.1.in ${korvaxi_docs}/korvaxi.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/doc/changelog ${korvaxi_docs}/changelog COPYONLY)
foreach(doc korvaxi.1 changelog)
  add_custom_command(OUTPUT ${korvaxi_docs}/${doc}.gz
                     COMMAND ${KORVAXI_GZIP} -9 -n -k -f ${korvaxi_docs}/${doc}
                     DEPENDS ${korvaxi_docs}/${doc} VERBATIM)
  list(APPEND korvaxi_compressed ${korvaxi_docs}/${doc}.gz)
endforeach()
add_custom_target(korvaxi_docs ALL DEPENDS ${korvaxi_compressed})

install(FILES ${korvaxi_docs}/korvaxi.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/doc/copyright
              ${korvaxi_docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/xp DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvaxi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KORVAXI_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "attach files to outgoing messages of the mail program XP")
# Lines of at most 80 characters, as Debian's policy asks.
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen text-mode tool: XP starts it on an outgoing message, the user\n"
    "picks files in a file selector, and each file becomes a base64 MIME part of\n"
    "the message, which is delivered into XP's import directory.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# media-types holds /etc/mime.types, the table of content types for the files that no MIME:
# line of KORVAXI.INI names; with dpkg-shlibdeps the libraries' packages join it.
find_program(KORVAXI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KORVAXI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "media-types")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "media-types, libc6, libstdc++6, libgcc-s1, libncursesw6, libtinfo6, libxxhash0")
endif()
include(CPack)
