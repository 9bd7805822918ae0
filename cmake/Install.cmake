# `cmake --install <build> --prefix P` lays the game out as a Linux desktop expects it:
#   P/bin/ravlune
#   P/share/ravlune/resources     what the game reads at run time
#   P/share/ravlune/content       the downloadable songs, copied in when a song is first played
#   P/share/applications/<id>.desktop and P/share/metainfo/<id>.metainfo.xml
#   P/share/icons/hicolor/<size>x<size>/apps/<id>.png
# The binary finds its resources from its own folder, so the prefix can be chosen at install time
# and the installed game runs from any working folder (see docs/installing.md).
include(GNUInstallDirs)

set(RAVLUNE_APP_ID com.ravlune.Ravlune)
set(RAVLUNE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/ravlune)
set(RAVLUNE_ICON_SIZES 64 128 256)

file(RELATIVE_PATH ravlune_installed_resources
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/ravlune/resources)
target_compile_definitions(ravlune PRIVATE RAVLUNE_INSTALLED_RESOURCES="${ravlune_installed_resources}")

install(TARGETS ravlune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${RAVLUNE_RESOURCE_DIR}/ DESTINATION ${RAVLUNE_INSTALL_DATADIR}/resources)
install(DIRECTORY ${RAVLUNE_CONTENT_DIR}/ DESTINATION ${RAVLUNE_INSTALL_DATADIR}/content)

set(ravlune_desktop ${CMAKE_SOURCE_DIR}/desktop)
install(FILES ${ravlune_desktop}/${RAVLUNE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ravlune_desktop}/${RAVLUNE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS RAVLUNE_ICON_SIZES)
  install(FILES ${ravlune_desktop}/icons/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${RAVLUNE_APP_ID}.png)
endforeach()
