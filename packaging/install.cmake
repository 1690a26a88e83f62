# `cmake --install`: the program in our installer's layout (see src/platform/installer/installer.h), a
# launcher in bin/, an icon, and the desktop entry through which the desktop opens voram:// links
# with the program. Registering the scheme is installation's job: the program never does it.
include(GNUInstallDirs)
file(READ ${PROJECT_SOURCE_DIR}/config/voram.conf.json VORAM_CONF_TEXT)
string(JSON VORAM_INSTALL_VERSION GET "${VORAM_CONF_TEXT}" version)
string(JSON VORAM_IDENTIFIER GET "${VORAM_CONF_TEXT}" identifier)
string(JSON VORAM_PRODUCT_NAME GET "${VORAM_CONF_TEXT}" productName)

# The desktop finds scheme handlers through the applications folder's cache, which this refreshes.
find_program(VORAM_UPDATE_DESKTOP_DATABASE update-desktop-database)

set(VORAM_INSTALL_ROOT ${CMAKE_INSTALL_LIBDIR}/voram)
install(TARGETS voram voram-updater RUNTIME DESTINATION ${VORAM_INSTALL_ROOT}/versions/${VORAM_INSTALL_VERSION})
install(FILES ${PROJECT_SOURCE_DIR}/web/assets/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VORAM_IDENTIFIER}.svg)
# The prefix is known only when installing (cmake --install --prefix), so the links, the marker
# and the desktop entry's absolute Exec path are made then.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VORAM_INSTALL_ROOT}\")
  file(CREATE_LINK versions/${VORAM_INSTALL_VERSION} \"\${root}/current\" SYMBOLIC)
  file(TOUCH \"\${root}/.installed\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK ../${VORAM_INSTALL_ROOT}/current/voram
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/voram\" SYMBOLIC)
  set(VORAM_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/voram\")
  set(VORAM_IDENTIFIER \"${VORAM_IDENTIFIER}\")
  set(VORAM_PRODUCT_NAME \"${VORAM_PRODUCT_NAME}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/com.voram.desktop.desktop.in\"
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${VORAM_IDENTIFIER}.desktop\"
                 @ONLY)
  # A staged install (DESTDIR) leaves the cache to the package's own triggers.
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND EXISTS \"${VORAM_UPDATE_DESKTOP_DATABASE}\")
    execute_process(COMMAND \"${VORAM_UPDATE_DESKTOP_DATABASE}\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  else()
    message(STATUS \"Run update-desktop-database on the applications folder to register voram:// links\")
  endif()
")
