# `cmake --install <build> [--prefix DIR]`: the game where a Linux desktop looks for it.
#   bin/groundworks
#   share/groundworks/assets                 the content (the bots' scripts stay in the source tree)
#   share/groundworks/generated/{textures,sounds}   what the build generated
#   share/applications/groundworks.desktop, share/metainfo/groundworks.metainfo.xml
#   share/icons/hicolor/<N>x<N>/apps/groundworks.png
# The program finds its content from its own place (engine/core/shipped_files), so it starts from any
# working folder, and keeps the player's data in $XDG_DATA_HOME/groundworks.
install(TARGETS groundworks RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/groundworks/assets
        PATTERN "scripts/bots" EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/textures ${CMAKE_BINARY_DIR}/assets/sounds
        DESTINATION ${CMAKE_INSTALL_DATADIR}/groundworks/generated)
install(FILES ${CMAKE_SOURCE_DIR}/dist/groundworks.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/groundworks.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(n ${GW_ICON_SIZES})
  install(FILES ${GW_ICONS_OUT}/${n}x${n}/groundworks.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${n}x${n}/apps)
endforeach()
# The sanitizer preset's shared game libraries are not installed: its suite leaves the install test out.
