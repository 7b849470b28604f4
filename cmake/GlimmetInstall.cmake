# `cmake --install <build> --prefix P` gives a desktop installation:
#   P/bin/glimmet                          the program; it finds its content at
#   P/share/glimmet/content                ../share/glimmet/content from its own place
#   P/share/applications/ID.desktop        the launcher entry
#   P/share/metainfo/ID.metainfo.xml       AppStream metadata (software centres)
#   P/share/icons/hicolor/NxN/apps/ID.png  the icons (tools/appicon renders dist/icons)
include(GNUInstallDirs)
set(GLIMMET_APP_ID io.glimmet.Glimmet)
set(GLIMMET_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)

install(TARGETS glimmet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The readable stage descriptions are sources of the stage files, not content.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/glimmet/content
        PATTERN stages EXCLUDE)
install(FILES ${GLIMMET_DIST_DIR}/${GLIMMET_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${GLIMMET_DIST_DIR}/${GLIMMET_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${GLIMMET_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${GLIMMET_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
file(GLOB GLIMMET_ICON_SIZES RELATIVE ${GLIMMET_DIST_DIR}/icons ${GLIMMET_DIST_DIR}/icons/*)
foreach(size IN LISTS GLIMMET_ICON_SIZES)
    install(FILES ${GLIMMET_DIST_DIR}/icons/${size}/glimmet.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
            RENAME ${GLIMMET_APP_ID}.png)
endforeach()
