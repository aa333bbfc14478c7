# cpack -G DEB: a Debian package of the installed files, its library
# dependencies computed by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME lumivane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Lumivane)
set(CPACK_PACKAGE_CONTACT "Lumivane <packages@lumivane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch web page thumbnailer")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumivane loads the pages of a URL list in a hidden browser and writes a\n"
    "thumbnail image of each. It comes as a desktop program, as the headless\n"
    "lumivane-batch for scripts and servers (JPEG, GIF, BMP, PNG or WebP, with\n"
    "CSV or JSON Lines reports and an HTML gallery) and with lumivane-brand, a\n"
    "tool for brand profiles.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://lumivane.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# lumivane-batch --block-ads reads the EasyList and EasyPrivacy files it installs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS webext-ublock-origin-chromium)

include(CPack)
