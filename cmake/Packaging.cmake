# The Debian package: manual pages, the follower's systemd user unit, copyright and changelog
# beside the programs, and CPack's DEB generator (scripts/package.sh drives it).

set(ZETL_PACKAGE_MAINTAINER "The ZETL developers <zetl@example.org>"
  CACHE STRING "Maintainer field of the Debian package: name <address>")

# Debian ships manual pages and changelogs compressed with gzip -9n (no name, no timestamp),
# so the package is the same from build to build.
find_program(ZETL_GZIP gzip REQUIRED)
function(zetl_gzip_for_install source compressed destination)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${compressed})
  add_custom_command(OUTPUT ${output}
    COMMAND ${ZETL_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND ZETL_COMPRESSED_DOCS ${output})
  set(ZETL_COMPRESSED_DOCS ${ZETL_COMPRESSED_DOCS} PARENT_SCOPE)
  install(FILES ${output} DESTINATION ${destination})
endfunction()

# The manual pages take the version from project().
foreach(page zetl.1 zetl-sim.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}
    ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page} @ONLY)
  zetl_gzip_for_install(${CMAKE_CURRENT_BINARY_DIR}/packaging/${page} ${page}.gz
    ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The version carries no Debian revision, so the package is native and its changelog is
# changelog.gz.
zetl_gzip_for_install(${PROJECT_SOURCE_DIR}/packaging/changelog changelog.gz
  ${CMAKE_INSTALL_DOCDIR})
add_custom_target(zetl_compressed_docs ALL DEPENDS ${ZETL_COMPRESSED_DOCS})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# systemd looks for user units under <prefix>/lib/systemd/user, never a multiarch lib dir.
install(FILES ${PROJECT_SOURCE_DIR}/contrib/zetl-follow.service DESTINATION lib/systemd/user)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zetl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZETL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tuner for electronically tuned magnetic loop antennas")
set(CPACK_PACKAGE_DESCRIPTION [[
ZETL tunes a single-turn magnetic loop antenna whose tuning capacitor is a
bank of eight relay-switched capacitors (4 to 512 pF). Enter the frequency;
ZETL computes the loop's inductance, RF resistance and the capacitance that
makes it resonate there, and sends the switch pattern, one byte, over a
serial port to the microcontroller that drives the relays. It also shows how
well the bank hits the frequency: the resonance reached, the bandwidth, the
SWR, the efficiency and the voltage across the capacitor.

The window is in Czech. The zetl command computes, sends and calibrates from
a shell, and can follow a transceiver through hamlib's rigctld, retuning the
loop as the radio's frequency moves. zetl-sim stands in for the tuning
processor on a pseudo-terminal, for trying ZETL without the hardware.
]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 platform plugin (libqxcb.so) comes with libqt6gui6 on Debian 12, which the
# shared-library dependencies already pull in. The window's fixed layout is sized for
# these two font families.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-crosextra-carlito")
# rigctld, for following a transceiver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libhamlib-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Directories 0755 whatever the umask of whoever builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
