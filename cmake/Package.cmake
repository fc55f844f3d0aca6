# The Debian package: `cpack` in a build folder makes zelton_VERSION_ARCH.deb of everything
# `cmake --install` installs. Its Depends come from the shared libraries the programs really link
# (dpkg-shlibdeps); Qt's X11 platform plugin, loaded at run time, comes with libqt6gui6.
set(ZELTON_MAINTAINER "ZELTON editor developers <zelton@example.org>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelton)
set(CPACK_PACKAGE_VENDOR Tessaron)
set(CPACK_PACKAGE_CONTACT "${ZELTON_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the presets of the ZELTON MIDI-to-CV converter")
# Lines of at most 79 characters; an empty line separates paragraphs.
set(CPACK_PACKAGE_DESCRIPTION [[
The ZELTON is a MIDI-to-CV converter for analogue synthesizers: four control
voltages, four gates, a start/stop gate and a trigger, set up by 17 bytes
inside the converter.

zelton-editor edits four presets of those settings in one window and sends
them to the converter over MIDI (ALSA sequencer or JACK): each change as it is
made, or a whole preset on request. It also stores them in the converter's
flash memory, saves and loads parameter files and sets up the KTZ2 MIDI patch
bay.

zelton-preset shows what a preset file holds and sends a preset from the
command line.]])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows are laid out for DejaVu Sans where no Windows font is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS jackd2)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
