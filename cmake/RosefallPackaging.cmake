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

# The hicolor PNGs, rendered from the one drawing of the icon as they are
# installed, straight into the install tree (so that installs into two prefixes
# at once share nothing): a build of the programs needs no renderer, an install
# or a package needs rsvg-convert.
function(rosefall_render_icons)
  set(svg ${ROSEFALL_PACKAGING_SOURCE}/rosefall.svg)
  install(CODE "
    find_program(ROSEFALL_RSVG_CONVERT rsvg-convert)
    if(NOT ROSEFALL_RSVG_CONVERT)
      message(FATAL_ERROR \"rsvg-convert renders the icons: install the Debian package librsvg2-bin (scripts/setup tests does)\")
    endif()
    foreach(size ${ROSEFALL_ICON_SIZES})
      set(apps \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/\${size}x\${size}/apps\")
      message(STATUS \"Installing: \${apps}/rosefall.png\")
      file(MAKE_DIRECTORY \${apps})
      execute_process(COMMAND \${ROSEFALL_RSVG_CONVERT} --width \${size} --height \${size}
                              --output \${apps}/rosefall.png ${svg}
                      COMMAND_ERROR_IS_FATAL ANY)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${apps}/rosefall.png)
    endforeach()")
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
  set(pages_gz ${pages})
  list(TRANSFORM pages_gz REPLACE "(.+)" "${built}/\\1.gz")
  add_custom_target(rosefall_packaging_files ALL DEPENDS ${pages_gz} ${built}/changelog.gz)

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

# The Windows ZIP: the program and the screen saver, which need nothing else, and
# a readme beside them.
macro(rosefall_windows_zip)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME rosefall-${PROJECT_VERSION}-windows-x64)
  file(CONFIGURE OUTPUT ${ROSEFALL_PACKAGING_BINARY}/README.txt NEWLINE_STYLE CRLF @ONLY CONTENT [=[
rosefall @PROJECT_VERSION@

A full-screen decorative animation: a black screen with two pictures, a person
holding a red rose and a love dedication in red script, and tiny white drops
falling down it.

Run bin\rosefall.exe. Click the black surface to end it.

bin\rosefall.scr is the same animation as a screen saver: right-click it and
choose Test to see it, or Install to make it your screen saver. Any key, any
button or a move of the mouse ends it. It has no settings.

Neither needs installation or writes anything: delete the folder to remove them.

@ROSEFALL_HOMEPAGE@
]=])
  install(FILES ${ROSEFALL_PACKAGING_BINARY}/README.txt DESTINATION .)
endmacro()

# The Windows installer, which CPack cannot make without the WiX toolset: wixl
# (Debian's msitools) builds it from packaging/windows/rosefall.wxs with
#   cmake --build --preset windows --target msi
# into the build folder. wixl reads the files it packs relative to the .wxs, so
# they are gathered beside a copy of it first. Without wixl the programs still
# build, and the target says what to install.
function(rosefall_windows_msi)
  find_program(ROSEFALL_WIXL wixl)
  if(NOT ROSEFALL_WIXL)
    add_custom_target(msi COMMAND sh -c "echo \"$0\" >&2; exit 1"
                                  "wixl builds the Windows installer: install the Debian package wixl (scripts/setup tests does)"
                      VERBATIM)
    return()
  endif()
  get_directory_property(icon DIRECTORY ${PROJECT_SOURCE_DIR}/host/win32 DEFINITION ROSEFALL_ICON)
  set(wxs ${PROJECT_SOURCE_DIR}/packaging/windows/rosefall.wxs)
  set(stage ${ROSEFALL_PACKAGING_BINARY}/msi)
  set(msi ${PROJECT_BINARY_DIR}/rosefall-${PROJECT_VERSION}-windows-x64.msi)
  add_custom_command(OUTPUT ${msi}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${wxs} ${stage}/rosefall.wxs
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:rosefall> ${stage}/rosefall.exe
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:rosefall_scr> ${stage}/rosefall.scr
    COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${stage}/rosefall.ico
    COMMAND ${ROSEFALL_WIXL} --arch x64 --output ${msi} -D Version=${PROJECT_VERSION} -D Exe=rosefall.exe
            -D Scr=rosefall.scr -D Icon=rosefall.ico ${stage}/rosefall.wxs
    DEPENDS ${wxs} ${icon} rosefall rosefall_scr
    COMMENT "Building the Windows installer with wixl"
    VERBATIM)
  add_custom_target(msi DEPENDS ${msi})
  # The programs go in without their debug information, as into the ZIP.
  add_dependencies(msi rosefall_split_debug rosefall_scr_split_debug)
endfunction()

if(WIN32)
  rosefall_windows_zip()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL rosefall_windows_msi)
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
