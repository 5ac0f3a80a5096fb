# SPDX-License-Identifier: GPL-3.0-or-later
# CPack: a .deb from a Linux build, a zip from a Windows build, each made of
# what cmake/install.cmake installs. tools/package runs both.
set(CPACK_PACKAGE_NAME srsdiag)
set(CPACK_PACKAGE_VENDOR "The srsdiag developers")
set(CPACK_PACKAGE_CONTACT ${SRSDIAG_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SRS airbag diagnostics for Opel cars 1993-2003")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME srsdiag-${PROJECT_VERSION}-windows-x64)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SRSDIAG_MAINTAINER})
    set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The faces the window was drawn for; it falls back to others without them.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wine)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # CPack puts the summary above it and indents it as Debian wants.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "srsdiag reads the fault memory of the SRS (airbag) control module of Opel
cars and vans of model years 1993 to 2003 through an interface cable on a
serial port, and lists the stored fault codes with English descriptions.
It also reads the cable's unit identity code and updates the cable's
firmware from a file.
.
The package holds the window srsdiag, srsdiag-cli for the same from a
terminal, and srsdiag-sim, a virtual cable with a car behind it, to try
srsdiag without hardware.")
endif()

include(CPack)
