# Release packages, built with `cmake --build <dir> --target package` (scripts/release.sh does
# it from clean trees): a zip for the Windows build, a Debian package for the native one.
# Dates inside them come from SOURCE_DATE_EPOCH when it is set (CMake's TIMESTAMP reads it),
# so a release made from one commit is the same whenever and wherever it is built.

if(NOT TARGET vantrope-trainer)
  return()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  message(STATUS "No Python 3: the release packages are not set up")
  return()
endif()

set(VT_PACKAGE vantrope-trainer)
set(VT_PACKAGING_SOURCE ${PROJECT_SOURCE_DIR}/packaging)
set(VT_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${VT_PACKAGING_OUT})

set(CPACK_PACKAGE_NAME ${VT_PACKAGE})
set(CPACK_PACKAGE_VENDOR "The Vantrope Trainer authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Types a game's cheat codes with one key each")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Packages are made from what the build installs, not from a user's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(VT_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

if(WIN32)
  # Notepad-friendly copies of the README's sections for players and of the licence.
  set(VT_WINDOWS_TEXTS ${VT_PACKAGING_OUT}/README.txt ${VT_PACKAGING_OUT}/LICENSE.txt)
  add_custom_command(OUTPUT ${VT_WINDOWS_TEXTS}
    COMMAND Python3::Interpreter ${VT_PACKAGING_SOURCE}/windows_text.py --readme
            ${PROJECT_SOURCE_DIR}/README.md ${VT_PACKAGING_OUT}/README.txt
    COMMAND Python3::Interpreter ${VT_PACKAGING_SOURCE}/windows_text.py
            ${PROJECT_SOURCE_DIR}/LICENSE ${VT_PACKAGING_OUT}/LICENSE.txt
    DEPENDS ${VT_PACKAGING_SOURCE}/windows_text.py ${PROJECT_SOURCE_DIR}/README.md
            ${PROJECT_SOURCE_DIR}/LICENSE
    VERBATIM)
  add_custom_target(vt_package_files ALL DEPENDS ${VT_WINDOWS_TEXTS})

  install(TARGETS vantrope-trainer RUNTIME DESTINATION .)
  install(FILES ${VT_WINDOWS_TEXTS} DESTINATION . PERMISSIONS ${VT_FILE_PERMISSIONS})

  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(VT_WINDOWS_ARCH win32)
  else()
    set(VT_WINDOWS_ARCH win64)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${VT_PACKAGE}-${PROJECT_VERSION}-${VT_WINDOWS_ARCH})
  # The program and its texts side by side: Windows' "Extract all" makes the folder.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
else()
  include(GNUInstallDirs)
  set(VT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VT_PACKAGE})
  set(VT_DEBIAN_REVISION 1)
  set(VT_MAINTAINER "The Vantrope Trainer authors <authors@vantrope-trainer.example.org>"
      CACHE STRING "Maintainer named in the Debian package")

  string(TIMESTAMP VT_RELEASE_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP VT_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(VT_DEB_VERSION ${PROJECT_VERSION}-${VT_DEBIAN_REVISION})
  configure_file(${VT_PACKAGING_SOURCE}/vantrope-trainer.1.in ${VT_PACKAGING_OUT}/vantrope-trainer.1 @ONLY)
  configure_file(${VT_PACKAGING_SOURCE}/changelog.Debian.in ${VT_PACKAGING_OUT}/changelog.Debian @ONLY)

  # The machine-readable copyright file carries LICENSE's text, indented as its format asks.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE VT_LICENSE_TEXT)
  string(STRIP "${VT_LICENSE_TEXT}" VT_LICENSE_TEXT)
  string(REGEX REPLACE "\n\n" "\n.\n" VT_LICENSE_TEXT "${VT_LICENSE_TEXT}")
  string(REPLACE "\n" "\n " VT_LICENSE_TEXT "${VT_LICENSE_TEXT}")
  configure_file(${VT_PACKAGING_SOURCE}/copyright.in ${VT_PACKAGING_OUT}/copyright @ONLY)

  # gzip -n: no name and no date in the header, so the bytes depend on the text alone.
  set(VT_GZIPPED)
  foreach(text vantrope-trainer.1 changelog.Debian)
    add_custom_command(OUTPUT ${VT_PACKAGING_OUT}/${text}.gz
      COMMAND gzip -9 -n -k -f ${VT_PACKAGING_OUT}/${text}
      DEPENDS ${VT_PACKAGING_OUT}/${text}
      VERBATIM)
    list(APPEND VT_GZIPPED ${VT_PACKAGING_OUT}/${text}.gz)
  endforeach()

  # One hicolor PNG for each square size the icon file holds.
  set(VT_ICON ${PROJECT_SOURCE_DIR}/app/res/trainer.ico)
  file(READ ${VT_ICON} VT_ICON_HEADER LIMIT 6 HEX)
  string(SUBSTRING "${VT_ICON_HEADER}" 8 4 VT_ICON_COUNT)
  string(REGEX REPLACE "^(..)(..)$" "0x\\2\\1" VT_ICON_COUNT "${VT_ICON_COUNT}")
  math(EXPR VT_ICON_LAST "${VT_ICON_COUNT} - 1")
  set(VT_ICON_PNGS)
  set(VT_ICON_WIDTHS)
  foreach(i RANGE ${VT_ICON_LAST})
    math(EXPR at "6 + 16 * ${i}")
    file(READ ${VT_ICON} size OFFSET ${at} LIMIT 2 HEX)
    string(REGEX REPLACE "^(..)(..)$" "\\1;\\2" size "${size}")
    list(GET size 0 width)
    list(GET size 1 height)
    if(NOT width STREQUAL height)
      continue()
    endif()
    math(EXPR width "0x${width}")
    if(width EQUAL 0)
      set(width 256)
    endif()
    set(png ${VT_PACKAGING_OUT}/icons/${width}x${width}/${VT_PACKAGE}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VT_PACKAGING_OUT}/icons/${width}x${width}
      COMMAND Python3::Interpreter ${VT_PACKAGING_SOURCE}/ico_to_png.py ${VT_ICON} ${width} ${png}
      DEPENDS ${VT_PACKAGING_SOURCE}/ico_to_png.py ${VT_ICON}
      VERBATIM)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${width}x${width}/apps
            PERMISSIONS ${VT_FILE_PERMISSIONS})
    list(APPEND VT_ICON_PNGS ${png})
    list(APPEND VT_ICON_WIDTHS ${width})
  endforeach()
  # The larger sizes scripts/make_icon.py draws as PNG files beside the icon file, for menus and
  # docks on scaled desktops.
  file(GLOB VT_ICON_IMAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/res/trainer-*.png)
  foreach(png IN LISTS VT_ICON_IMAGES)
    string(REGEX REPLACE "^.*/trainer-([0-9]+)\\.png$" "\\1" width "${png}")
    if(width IN_LIST VT_ICON_WIDTHS)
      continue()
    endif()
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${width}x${width}/apps
            RENAME ${VT_PACKAGE}.png PERMISSIONS ${VT_FILE_PERMISSIONS})
  endforeach()
  add_custom_target(vt_package_files ALL DEPENDS ${VT_GZIPPED} ${VT_ICON_PNGS})

  install(TARGETS vantrope-trainer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped package also drops the compilers' notes, as Debian's own tools strip.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vantrope-trainer\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  install(FILES ${VT_PACKAGING_SOURCE}/vantrope-trainer.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications PERMISSIONS ${VT_FILE_PERMISSIONS})
  install(FILES ${VT_PACKAGING_OUT}/vantrope-trainer.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 PERMISSIONS ${VT_FILE_PERMISSIONS})
  install(FILES ${VT_PACKAGING_OUT}/copyright ${VT_PACKAGING_OUT}/changelog.Debian.gz
          DESTINATION ${VT_DOC_DIR} PERMISSIONS ${VT_FILE_PERMISSIONS})

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${VT_DEBIAN_REVISION})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VT_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # What the program needs is read from the binary, not kept by hand, except a font for the
  # window's Chinese texts: the libraries bring fontconfig and a Latin font only, and each
  # character would show as a box. The alternatives in the order the font pattern in
  # platform/x11/paint_x11.cpp prefers their faces, so the one apt installs (the first, where
  # none is there yet) is the one the program draws with.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-zenhei | fonts-noto-cjk | fonts-arphic-uming")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "While it runs, the top-row digit keys 1-6, 8 and 9 of an X11 desktop type a
cheat code each into whichever window has the keyboard focus, as if the player
had typed it. One small window lists the keys; --pace slows the typing for
games that read the keyboard once a frame.")
endif()

# CPack leaves the order of a zip's members and a Debian package's Installed-Size to the file
# system it stages on: both are set right once the package is written.
set(CPACK_VT_PYTHON ${Python3_EXECUTABLE})
set(CPACK_VT_NORMALIZE ${VT_PACKAGING_SOURCE}/normalize_package.py)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackagePostBuild.cmake)

include(CPack)
