# Run by CPack after it made the Debian package (CPACK_POST_BUILD_SCRIPTS): takes out the maintainer
# scripts that only call ldconfig, which the package's private libraries (lib/fernwick) do not need,
# and builds the package again from what it holds.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(unpacked ${package}.contents)
  file(REMOVE_RECURSE ${unpacked})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  foreach(script postinst postrm)
    set(path ${unpacked}/DEBIAN/${script})
    if(EXISTS ${path})
      file(STRINGS ${path} lines)
      list(FILTER lines EXCLUDE REGEX "^#!|^set -e$|^$|ldconfig|^ *(if|fi|then|esac|case|;;|\\*\\)|configure\\)|remove\\))")
      if(lines STREQUAL "")
        file(REMOVE ${path})
      endif()
    endif()
  endforeach()
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build ${unpacked} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${unpacked})
endforeach()
