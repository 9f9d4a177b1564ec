# Install layout: the program and its data directory "d" side by side in
# <prefix>/lib/cirrovex (the program finds "d/setup.cfg" next to itself), a link to
# the program in <prefix>/bin, the desktop entry and its icon under <prefix>/share.
# The installed setup.cfg asks for the per-user data directory, so that an install
# its users cannot write works for them; a run from the build tree writes beside it.
include(GNUInstallDirs)
set(CIRROVEX_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cirrovex)

install(TARGETS cirrovex RUNTIME DESTINATION ${CIRROVEX_INSTALL_DIR})
if(TARGET data)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/d DESTINATION ${CIRROVEX_INSTALL_DIR}
          PATTERN "*.new" EXCLUDE)
  install(FILES ${CMAKE_BINARY_DIR}/d/cirrovex.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
  install(CODE "
    set(setup \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CIRROVEX_INSTALL_DIR}/d/setup.cfg\")
    file(READ \"\${setup}\" shipped)
    if(NOT shipped MATCHES \"perUserData\")
      file(APPEND \"\${setup}\" \"\\n// Installed: options, forts and the other files the game writes go to\\n// \$XDG_DATA_HOME/cirrovex, else ~/.local/share/cirrovex.\\nperUserData = 1\\n\")
    endif()
  ")
endif()

# The link is relative, so that a staged install (DESTDIR) stays right when moved.
file(RELATIVE_PATH launcher_target /${CMAKE_INSTALL_BINDIR} /${CIRROVEX_INSTALL_DIR}/cirrovex)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"${launcher_target}\"
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/cirrovex\" SYMBOLIC)
")

set(CIRROVEX_LAUNCHER cirrovex)
configure_file(${CMAKE_SOURCE_DIR}/data/media/cirrovex.desktop.in ${CMAKE_BINARY_DIR}/cirrovex.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cirrovex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
