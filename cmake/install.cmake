# Installed layout, the build tree's mirror of it, and the Debian package.
#
#   bin/pitchburst, bin/pitchburst-sim
#   share/pitchburst/assets/           scenes, input scripts and text catalogues; found from the programs' own folder
#   share/applications/, share/metainfo/, share/icons/hicolor/, share/man/man6/
#
# In the build tree the programs sit beside an `assets` link to the source's assets, so a build
# runs without an install and its scene edits show at once.
include(GNUInstallDirs)

set(PB_APP_ID org.pitchburst.Pitchburst)
set(PB_DIST_DIR ${PROJECT_SOURCE_DIR}/dist/linux)

file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${PROJECT_BINARY_DIR}/assets SYMBOLIC)

set(PB_PROGRAMS pitchburst-sim)
if(TARGET pitchburst)
    list(PREPEND PB_PROGRAMS pitchburst)
endif()
install(TARGETS ${PB_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pitchburst/assets)

install(FILES ${PB_DIST_DIR}/${PB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PB_DIST_DIR}/${PB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PB_DIST_DIR}/${PB_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/pitchburst.6 ${PROJECT_SOURCE_DIR}/docs/man/pitchburst-sim.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The bitmap icons are drawn from the SVG at build time: the repository keeps one picture.
set(PB_ICON_SIZES 16 24 32 48 64 128 256)
find_program(PB_RSVG_CONVERT rsvg-convert)
if(PB_RSVG_CONVERT)
    set(pngs)
    foreach(size IN LISTS PB_ICON_SIZES)
        set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/${PB_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${PB_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PB_DIST_DIR}/${PB_APP_ID}.svg
            DEPENDS ${PB_DIST_DIR}/${PB_APP_ID}.svg
            COMMENT "Icon ${size}x${size}")
        list(APPEND pngs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(pb_icons ALL DEPENDS ${pngs})
else()
    message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): the install has only the SVG icon")
endif()

set(CPACK_PACKAGE_NAME pitchburst)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D football obstacle-course game")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a ball-runner along sliding platforms, rotating bars and swinging ropes against a health\n"
    "bar and a countdown, then beat the goalkeeper with your shot. Thirty levels in three leagues,\n"
    "coins and a ball shop. Includes pitchburst-sim, the game without a window.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "The Pitchburst developers <team@pitchburst.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, so the library scan cannot see them: the font, and the OpenGL drivers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-bebas-neue")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
