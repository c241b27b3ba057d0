# What `cmake --install` puts where: on Linux and other Unix systems the program, its desktop
# entry with its AppStream metadata, icons, manual page and the licence in the usual places below
# the prefix; on Windows the program and the licence side by side. Nothing of the tests, the
# runner or the benchmarks.
include(GNUInstallDirs)
# Directories made by the installation get the usual modes, whatever the umask of the machine.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  install(TARGETS mandelbrot RUNTIME DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  return()
endif()

install(TARGETS mandelbrot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/mandelbrot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
  install(FILES data/icons/${size}/mandelbrot.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# AppStream metadata beside the desktop entry, so that software centres list the program.
set(mandelbrot_docs "${PROJECT_BINARY_DIR}/docs")
configure_file(data/mandelbrot.metainfo.xml.in ${mandelbrot_docs}/mandelbrot.metainfo.xml @ONLY)
install(FILES ${mandelbrot_docs}/mandelbrot.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Lintian's verdict on the AppStream metadata, overridden for the two warnings that stand by
# decision (the file says which and why).
install(FILES data/mandelbrot.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME mandelbrot)

# The manual page and the changelog compressed as Debian wants them: best compression, no name
# or time stamp in the gzip header, so that the same sources give the same files.
configure_file(data/mandelbrot.1.in ${mandelbrot_docs}/mandelbrot.1 @ONLY)
add_custom_command(
  OUTPUT ${mandelbrot_docs}/mandelbrot.1.gz ${mandelbrot_docs}/changelog.gz
  COMMAND gzip -9n -c ${mandelbrot_docs}/mandelbrot.1 > ${mandelbrot_docs}/mandelbrot.1.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/changelog > ${mandelbrot_docs}/changelog.gz
  DEPENDS ${mandelbrot_docs}/mandelbrot.1 data/changelog
  VERBATIM)
add_custom_target(mandelbrot_docs ALL
  DEPENDS ${mandelbrot_docs}/mandelbrot.1.gz ${mandelbrot_docs}/changelog.gz)
install(FILES ${mandelbrot_docs}/mandelbrot.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The licence where Debian keeps a package's copyright, with the changelog beside it.
set(mandelbrot_docdir ${CMAKE_INSTALL_DATADIR}/doc/mandelbrot)
install(FILES LICENSE DESTINATION ${mandelbrot_docdir} RENAME copyright)
install(FILES ${mandelbrot_docs}/changelog.gz DESTINATION ${mandelbrot_docdir})
