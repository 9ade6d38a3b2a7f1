# The Debian package, made by CPack's DEB generator: bolvexa-create_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bolvexa-create)
# A package depends on the Qt and client libraries of the release it is built on (Debian 13 renamed Qt's core library
# package), so its version names that release: 7.0~deb12 on Debian 12, 7.0~deb13 on Debian 13.
file(STRINGS /etc/os-release BOLVEXA_OS_ID REGEX "^ID=")
file(STRINGS /etc/os-release BOLVEXA_OS_VERSION_ID REGEX "^VERSION_ID=")
string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+).*" "\\1" BOLVEXA_OS_VERSION_ID "${BOLVEXA_OS_VERSION_ID}")
if(BOLVEXA_OS_ID STREQUAL "ID=debian" AND BOLVEXA_OS_VERSION_ID MATCHES "^[0-9]+$")
    set(BOLVEXA_PACKAGE_VERSION ${PROJECT_VERSION}~deb${BOLVEXA_OS_VERSION_ID})
else()
    set(BOLVEXA_PACKAGE_VERSION ${PROJECT_VERSION})
endif()
set(CPACK_PACKAGE_VERSION ${BOLVEXA_PACKAGE_VERSION})
# The project has no public address yet; the reserved .invalid domain says so rather than invent one.
set(BOLVEXA_PACKAGE_CONTACT "Bolvexa_Create developers <bolvexa-create@example.invalid>")
set(CPACK_PACKAGE_CONTACT ${BOLVEXA_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "creates the database of the Bolvexa invoicing application")
set(CPACK_PACKAGE_DESCRIPTION
    "Bolvexa_Create is a small desktop tool, in Hungarian, that prepares the
MariaDB or MySQL database of the Bolvexa invoicing application on the local
machine: it gives the application account its password and privileges,
creates the database bolvexa with its twelve tables and fills six of them
with a small demo data set.

bolvexa-create-cli does the same from the command line, for a machine
without a desktop or for a script, and checks what a create run left behind.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The client library is loaded at run time, so dpkg-shlibdeps cannot see it; Qt's Hungarian translation is a data
# file the window loads.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmariadb3, qt6-translations-l10n")
# The server may as well run elsewhere or come from another package: MariaDB's, or Oracle's MySQL, which Debian's
# unstable suite ships as mysql-server (Debian's default-mysql-server is MariaDB's).
# pkexec starts the set-up helper that gives a login its database account from the window.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mariadb-server | mysql-server, pkexec")
include(CPack)
