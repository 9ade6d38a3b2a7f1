#!/usr/bin/env bash
# Makes a Debian root from the unstable suite (sid) with Oracle's MySQL server and client, for running the tests
# against MySQL: Debian's stable releases ship no MySQL, and sid's packages need sid's own libraries, so they live in a
# root of their own and run from the host through that root's loader (tests/support/test_server.cpp). The root is made
# once and reused while it holds a server; it takes a few minutes and about 1 GB.
# Usage: tools/mysql_root.sh [DIR]        (default: build/mysql-root under the checkout)
# Prints the root's path on its last line.
set -euo pipefail
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${1:-$checkout/build/mysql-root}

if [[ -x $dir/usr/sbin/mysqld && -f $dir/.bolvexa-mysql-root ]]; then
    echo "$dir"
    exit 0
fi

if ((EUID != 0)); then
    echo "mysql_root.sh: making the root needs root (debootstrap)" >&2
    exit 1
fi

if ! command -v debootstrap >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends debootstrap
fi

# The mirror this machine's apt already uses: the first deb URI of its sources, in either format.
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -v -- '-security' | head -n1 || true)
if [[ -z $mirror ]]; then
    mirror=$(sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*\).*/\2/p' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | grep -v -- '-security' | head -n1 || true)
fi
mirror=${mirror:-http://deb.debian.org/debian}

# A root left half made by an interrupted run is made again from the start.
rm -rf "$dir"
mkdir -p "$dir"
debootstrap --variant=minbase sid "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 || {
    tail -n 30 "$dir.debootstrap.log" >&2
    exit 1
}
cp /etc/resolv.conf "$dir/etc/resolv.conf"
echo 'exit 101' >"$dir/usr/sbin/policy-rc.d"
chmod +x "$dir/usr/sbin/policy-rc.d"

# apt inside the root needs /proc and /dev; they are unmounted again however the install ends.
cleanup() {
    umount "$dir/dev/pts" 2>/dev/null || true
    umount "$dir/dev" 2>/dev/null || true
    umount "$dir/proc" 2>/dev/null || true
}
trap cleanup EXIT
mount -t proc proc "$dir/proc"
mount --bind /dev "$dir/dev"
mount --bind /dev/pts "$dir/dev/pts"

# The mirror may be a snapshot whose sid Release file is past its Valid-Until date.
chroot "$dir" env DEBIAN_FRONTEND=noninteractive apt-get -q -o Acquire::Check-Valid-Until=false update
chroot "$dir" env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o Acquire::Check-Valid-Until=false install \
    --no-install-recommends mysql-server-core mysql-client-core
cleanup
trap - EXIT

touch "$dir/.bolvexa-mysql-root"
echo "$dir"
