# A Debian package of everything cmake --install puts in place: cpack -G DEB in the build tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fernwick)
set(CPACK_PACKAGE_VENDOR "Fernwick")
# The project's maintainers, as its history and its copyright file name them.
set(CPACK_PACKAGE_CONTACT "Fernwick maintainers <maintainers@users.noreply.c-seed-6617ce85.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quillmox and Raskovel, the Fernwick data utilities")
# The long description, a line at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Quillmox copies records between xBase tables and delimited or fixed-length text
files, in windows or from the command line. Raskovel converts a legacy data
dictionary into structure files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs and their run-time libraries are linked with, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The run-time libraries in lib/fernwick are the programs' own, found beside them, never through
# the system's library search: the maintainer scripts CPack would write to run ldconfig for them
# are taken out of the package again.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageWithoutLdconfig.cmake)
include(CPack)
