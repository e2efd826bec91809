# The Debian package: cmake --build <build> --target package gives relquill_<version>_amd64.deb.
# Dependencies come from the binaries (dpkg-shlibdeps); dpkg's own triggers update the menu, MIME and
# icon caches, so the package has no maintainer scripts.
include(GNUInstallDirs)

# Debian wants a copyright file and a compressed changelog beside every package's documents.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
configure_file(${PROJECT_SOURCE_DIR}/dist/changelog.in ${changelog} @ONLY)
add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND gzip -9nf -k ${changelog}
    DEPENDS ${changelog}
    COMMENT "Compressing the package's changelog")
add_custom_target(relquill_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${PROJECT_SOURCE_DIR}/dist/copyright ${changelog}.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/relquill)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME relquill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "relquill developers")
set(CPACK_PACKAGE_CONTACT "relquill developers <relquill@tarnhall.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "release posts and account monitor for the Tarnhall forum")
set(CPACK_PACKAGE_DESCRIPTION
    "relquill is a small desktop companion for the members of the Tarnhall tracker
forum. It builds release posts (BBCode text and topic title) from per-section
templates, saves and reopens them as .rql release files, and watches the
member's forum account: figures, private messages and the forum's
availability.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${RELQUILL_FORUM_HOST}/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, so not among the libraries the executables link: MediaInfo, and libsecret, which
# the keyring library loads only when it runs (without it the password store is silently missing).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmediainfo0v5, libsecret-1-0")
# A Secret Service that holds the password (any of the desktops' own), the notification sound's
# playback, Wayland, the help check, and Qt's own texts in the member's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-keyring | keepassxc | kwalletmanager, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-wayland, xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
