#!/usr/bin/env bash
# Installs what is missing, builds both programs in Release and makes the Debian package with CPack. The last line
# printed is the package's path.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Only what the build and the package need: the server, the test tools and pkexec are not asked for here, so that
# the package's recommendations come in as such when it is installed.
install_only_missing "${build_packages[@]}" "${package_tools[@]}"

# Debian's hardening flags, as its own packages are built with; CPack strips the programs.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

dir=$root/build-package
build "$dir" all -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBOLVEXA_TESTS=OFF -DBOLVEXA_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
rm -f "$dir"/bolvexa-create_*.deb
(cd "$dir" && cpack -G DEB)

debs=("$dir"/bolvexa-create_*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "CPack made no single package in $dir." >&2
    exit 1
fi
echo "${debs[0]}"
