# Where installed files go. Included before the subdirectories so that their
# install rules can use these places.
include(GNUInstallDirs)

# Install rules without a COMPONENT belong to the program's package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME ucr)

set(UCR_SYSTEMD_UNIT_DIR "/lib/systemd/system" CACHE PATH
    "Absolute directory of the systemd service and timer units")
set(UCR_SYSCONF_DIR "/etc" CACHE PATH
    "Absolute directory of the system-wide configuration (holds quelmark/)")
