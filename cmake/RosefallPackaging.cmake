# How rosefall is installed beside its programs, and packaged by CPack: on Linux
# the desktop entry, icons, AppStream metadata, manual pages and the Debian
# package's own files, and a Debian package; on Windows a ZIP of the program and
# a readme. Every file that states the version takes it from PROJECT_VERSION.
include(GNUInstallDirs)

# Who makes rosefall and under what terms, as the package and metadata state it.
# The licence text in packaging/linux/copyright.in goes with ROSEFALL_LICENSE.
set(ROSEFALL_DEVELOPERS "The rosefall developers")
set(ROSEFALL_MAINTAINER "The rosefall developers <rosefall@users.noreply.github.com>")
set(ROSEFALL_HOMEPAGE "https://github.com/rosefall/rosefall")
set(ROSEFALL_LICENSE "MIT")
set(ROSEFALL_COPYRIGHT_YEAR 2026)
# The date of this version, fixed rather than the day of the build, so that every
# build writes the same files.
set(ROSEFALL_RELEASE_DATE 2026-12-20)
set(ROSEFALL_RELEASE_DATE_RFC2822 "Sun, 20 Dec 2026 12:00:00 +0000")
# AppStream wants an absolute address: where the repository serves the README's preview.
set(ROSEFALL_SCREENSHOT_URL "${ROSEFALL_HOMEPAGE}/raw/main/docs/preview.gif")

set(ROSEFALL_SUMMARY "full-screen animation of white drops falling over a red rose")
set(ROSEFALL_DESCRIPTION [=[rosefall covers the whole screen in black and shows two pictures on it: a
person holding a red rose, and a short love dedication in red script. Tiny
white drops fall down the screen and start again at the top. A click on the
black surface ends it.

rosefall-preview records the same animation to an animated GIF, and
rosefall-saver shows it as a screen saver for xscreensaver.]=])

set(ROSEFALL_PACKAGING_SOURCE ${PROJECT_SOURCE_DIR}/packaging/linux)
set(ROSEFALL_PACKAGING_BINARY ${PROJECT_BINARY_DIR}/packaging)
set(ROSEFALL_ICON_SIZES 16 32 48 128)

# packaging/linux/NAME.in, with the version and the settings above, as NAME in the build.
function(rosefall_configure name)
  set(ROSEFALL_GENERATED_NOTE "Made by the build from packaging/linux/${name}.in: edit that file.")
  configure_file(${ROSEFALL_PACKAGING_SOURCE}/${name}.in ${ROSEFALL_PACKAGING_BINARY}/${name} @ONLY)
endfunction()

# A compressed copy for the manual and the documentation folders; -n leaves out
# the name and time, so the same input always gives the same bytes.
function(rosefall_gzip name)
  set(input ${ROSEFALL_PACKAGING_BINARY}/${name})
  add_custom_command(OUTPUT ${input}.gz
    COMMAND gzip -9 -n -c ${input} > ${input}.gz
    DEPENDS ${input}
    VERBATIM)
endfunction()

# The hicolor PNGs, rendered from the one drawing of the icon.
function(rosefall_render_icons)
  find_program(ROSEFALL_RSVG_CONVERT rsvg-convert)
  if(NOT ROSEFALL_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert renders the icons: install librsvg2-bin (scripts/setup does)")
  endif()
  set(svg ${ROSEFALL_PACKAGING_SOURCE}/rosefall.svg)
  foreach(size ${ROSEFALL_ICON_SIZES})
    set(png ${ROSEFALL_PACKAGING_BINARY}/icons/${size}x${size}/rosefall.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ROSEFALL_PACKAGING_BINARY}/icons/${size}x${size}
      COMMAND ${ROSEFALL_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
      DEPENDS ${svg}
      VERBATIM)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endfunction()

function(rosefall_install_linux_files)
  set(metainfo io.github.rosefall.rosefall.metainfo.xml)
  set(pages rosefall.6 rosefall-preview.6 rosefall-saver.6)
  foreach(name ${metainfo} ${pages} copyright changelog)
    rosefall_configure(${name})
  endforeach()
  foreach(name ${pages} changelog)
    rosefall_gzip(${name})
  endforeach()
  rosefall_render_icons()
  set(built ${ROSEFALL_PACKAGING_BINARY})
  set(icons ${ROSEFALL_ICON_SIZES})
  list(TRANSFORM icons REPLACE "(.+)" "${built}/icons/\\1x\\1/rosefall.png")
  set(pages_gz ${pages})
  list(TRANSFORM pages_gz REPLACE "(.+)" "${built}/\\1.gz")
  add_custom_target(rosefall_packaging_files ALL DEPENDS ${pages_gz} ${built}/changelog.gz ${icons})

  install(FILES ${ROSEFALL_PACKAGING_SOURCE}/rosefall.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${built}/${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${pages_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  # The screen-saver hack's entry in the xscreensaver daemon's settings dialog;
  # the hack itself goes where the daemon looks for hacks (scene/CMakeLists.txt).
  install(FILES ${ROSEFALL_PACKAGING_SOURCE}/rosefall.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
  install(FILES ${built}/copyright ${built}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endfunction()

# The Debian package: its dependencies come from dpkg-shlibdeps, so they are the
# libraries the programs really link.
macro(rosefall_debian_package)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ROSEFALL_HOMEPAGE}")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ROSEFALL_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${ROSEFALL_DESCRIPTION}")  # CPack puts the summary first
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Debian keeps the programs of section games in /usr/games, which is on every
  # user's PATH; an install from source keeps them in bin/ beside everything else.
  set(games_script ${ROSEFALL_PACKAGING_BINARY}/MoveProgramsToGames.cmake)
  file(WRITE ${games_script} [=[
# Run by CPack on the package's staging tree, before it is packed.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(CPACK_GENERATOR STREQUAL "DEB" AND IS_DIRECTORY "${usr}/bin")
  file(RENAME "${usr}/bin" "${usr}/games")
endif()
]=])
  set(CPACK_PRE_BUILD_SCRIPTS ${games_script})
endmacro()

# The Windows ZIP: the program, which needs nothing else, and a readme beside it.
macro(rosefall_windows_zip)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME rosefall-${PROJECT_VERSION}-windows-x64)
  file(CONFIGURE OUTPUT ${ROSEFALL_PACKAGING_BINARY}/README.txt NEWLINE_STYLE CRLF @ONLY CONTENT [=[
rosefall @PROJECT_VERSION@

A full-screen decorative animation: a black screen with two pictures, a person
holding a red rose and a love dedication in red script, and tiny white drops
falling down it.

Run bin\rosefall.exe. Click the black surface to end it.

It needs no installation and writes nothing: delete the folder to remove it.

@ROSEFALL_HOMEPAGE@
]=])
  install(FILES ${ROSEFALL_PACKAGING_BINARY}/README.txt DESTINATION .)
endmacro()

if(WIN32)
  rosefall_windows_zip()
else()
  rosefall_install_linux_files()
  rosefall_debian_package()
endif()

set(CPACK_PACKAGE_NAME rosefall)
set(CPACK_PACKAGE_VENDOR "${ROSEFALL_DEVELOPERS}")
set(CPACK_PACKAGE_CONTACT "${ROSEFALL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ROSEFALL_SUMMARY}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ROSEFALL_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
include(CPack)
