#!/usr/bin/env bash
# Runs the README's test command, as a new user would, on a fresh root of another Debian release (Debian 13,
# trixie, unless another is named). mmdebstrap makes the root in a temporary folder from Debian's packages; the
# checkout's files are copied into root's home there (/root, mode 0700, as a clone in root's home would be); the
# test command's own install step gets the packages it needs. Then the test command runs with no network, in private
# mount, network and process namespaces, so that its X servers, system bus and polkitd never meet the machine's own
# displays or services, and nothing it starts outlives it. The package it makes there is kept in build-RELEASE/; the
# root is removed at the end, on a failure too.
#
# Usage: bash tools/test-release.sh [RELEASE]     (as root; RELEASE is a Debian code name: trixie, bookworm, ...)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

release=${1:-trixie}
if ((EUID != 0)); then
    echo "tools/test-release.sh makes a Debian root and mounts into it: run it as root." >&2
    exit 2
fi
# mmdebstrap makes the root; ip (iproute2, which a minimal machine may lack) brings up the loopback of the root's
# private network.
if ! command -v mmdebstrap >/dev/null || ! command -v ip >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends mmdebstrap iproute2
fi

# The machine's own Debian mirror (the first one its sources name), else Debian's.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
security=${mirror%/debian}/debian-security

work=$(mktemp -d "${TMPDIR:-/var/tmp}/bolvexa-release.XXXXXX")
# apt in the root downloads as its own user, _apt.
chmod 755 "$work"
system=$work/root
checkout=/root/bolvexa-create
# Every mount into the root is made inside the namespaces below and goes away with them; a mount still standing
# under the folder means something went wrong, and then nothing is deleted through it.
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    if findmnt -rn -o TARGET | grep -q "^$work/"; then
        echo "Something is still mounted under $work; not removing it." >&2
        return
    fi
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

start=$SECONDS
echo "=== Debian $release: a fresh root from $mirror"
mmdebstrap --mode=root --format=directory "$release" "$system" \
    "deb $mirror $release main" "deb $mirror $release-updates main" "deb $security $release-security main"
# As on a machine without systemd: packages may not start services (the tests start their own).
printf '#!/bin/sh\nexit 101\n' >"$system/usr/sbin/policy-rc.d"
chmod 755 "$system/usr/sbin/policy-rc.d"

# The checkout's files as git knows them (committed, changed and new, not ignored), so that a build folder of this
# machine never goes along.
mkdir -p "$system$checkout"
git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$system$checkout"
chmod 700 "$system/root"

# in_root NETWORK COMMAND: runs COMMAND with bash in the root, as root with a login's plain environment, in private
# mount and process namespaces; with NETWORK "none" also in a network namespace of its own, with only loopback.
in_root() {
    local network=$1 command=$2 options=(--mount --propagation private --pid --fork --kill-child)
    [[ $network == none ]] && options+=(--net)
    # The root is a mount point of its own, so that the tests' own `unshare --mount` can make their mounts private.
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare "${options[@]}" bash -euc '
        system=$1 network=$2 command=$3
        mount --bind "$system" "$system"
        mount -t proc proc "$system/proc"
        mount --rbind /sys "$system/sys"
        mount --rbind /dev "$system/dev"
        [[ $network == none ]] && ip link set lo up
        exec chroot "$system" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$command"
    ' in_root "$system" "$network" "$command"
}

echo "=== Debian $release: the packages the test command installs ($((SECONDS - start)) s so far)"
# The install step of the test command and of the package command, with the network; the rest runs without it.
# shellcheck disable=SC2016 # expanded in the root
in_root network "cd $checkout && source tools/common.sh && "'install_missing "${package_check_tools[@]}" "${package_tools[@]}"'

echo "=== Debian $release: the run command, then the test command ($((SECONDS - start)) s so far)"
# The run command without a desktop builds both programs and says how to use the command-line tool; the test
# command's last line sums up the suite.
status=0
in_root none "cd $checkout && bash tools/run.sh && bash tools/test.sh" || status=$?
# The package made there is the one for that release; it is kept in build-RELEASE/ of the checkout.
kept=$root/build-$release
mkdir -p "$kept"
for deb in "$system$checkout"/build-package/bolvexa-create_*.deb; do
    [[ -f $deb ]] && cp "$deb" "$kept/" && echo "The package for Debian $release: $kept/${deb##*/}"
done
echo "=== Debian $release: ended with status $status after $((SECONDS - start)) s in all"
exit "$status"
