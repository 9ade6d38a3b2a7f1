#!/usr/bin/env bash
# Checks the Debian package as a user meets it: lintian, the validators of the menu entry and the AppStream
# metadata, and both programs run from the package's own files (extracted with dpkg-deb, not the build folder)
# against a throwaway database server in a temporary folder. The machine's own server is never touched.
#
# Usage: bash tests/package/check.sh PACKAGE.deb
set -euo pipefail

if (($# != 1)) || [[ ! -f $1 ]]; then
    echo "Usage: bash tests/package/check.sh PACKAGE.deb" >&2
    exit 2
fi
deb=$(realpath "$1")
work=$(mktemp -d)
tree=$work/tree
# The throwaway server (start_server, stop_server, admin) is the benchmark's: data and socket under $work/server.
# shellcheck source-path=SCRIPTDIR source=../../bench/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../bench/lib.sh"
cleanup() {
    stop_server
    rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
# check NAME FUNCTION: runs FUNCTION and reports it; its output is shown only when it fails.
# The checks run with errexit off (they stand in a condition), so each returns its failure itself.
check() {
    local output
    if output=$("$2" 2>&1); then
        passed=$((passed + 1))
        echo "ok: $1"
    else
        failed=$((failed + 1))
        echo "FAILED: $1"
        printf '%s\n' "$output" | sed 's/^/    /'
    fi
}

# --- The package itself -----------------------------------------------------------------------------------------

lintian_finds_no_error() {
    # Warnings are shown but do not fail; errors do.
    lintian --fail-on error --display-level '>=warning' "$deb"
}

package_holds_its_files() {
    local file missing=0
    for file in usr/bin/Bolvexa_Create usr/bin/bolvexa-create-cli \
        usr/share/applications/hu.bolvexa.Create.desktop \
        usr/share/metainfo/hu.bolvexa.Create.metainfo.xml \
        usr/share/icons/hicolor/scalable/apps/hu.bolvexa.Create.svg \
        usr/share/icons/hicolor/48x48/apps/hu.bolvexa.Create.png \
        usr/share/man/man1/Bolvexa_Create.1.gz usr/share/man/man1/bolvexa-create-cli.1.gz \
        usr/share/doc/bolvexa-create/copyright usr/share/doc/bolvexa-create/changelog.gz \
        usr/libexec/bolvexa-create/bolvexa-create-setup \
        usr/share/polkit-1/actions/hu.bolvexa.Create.setup-account.policy; do
        [[ -f $tree/$file ]] || {
            echo "missing: /$file"
            missing=1
        }
    done
    return "$missing"
}

dependencies_name_the_client_library_and_recommend_the_server() {
    local depends recommends
    depends=$(dpkg-deb -f "$deb" Depends)
    recommends=$(dpkg-deb -f "$deb" Recommends)
    echo "Depends: $depends"
    echo "Recommends: $recommends"
    # libmariadb3 is loaded at run time and Qt's Hungarian translation is a data file, so only the package rules can
    # name them; Qt and libcrypto's package (libssl3, Debian 13: libssl3t64) come from dpkg-shlibdeps.
    [[ ", $depends," == *", libmariadb3,"* && ", $depends," == *", qt6-translations-l10n,"* &&
        $depends == *libqt6widgets6* && ", $depends," =~ ,\ libssl3(t64)?[\ ,] ]] &&
        [[ $recommends == "mariadb-server | mysql-server, pkexec" ]]
}

# Qt's library packages are named differently on Debian 12 and 13, so a package installs only on the release it
# was built on, and its version and file name say which.
package_names_the_release_it_was_built_for() {
    local version release
    version=$(dpkg-deb -f "$deb" Version)
    release=$(. /etc/os-release && echo "$VERSION_ID")
    echo "Version: $version; built on Debian $release; file: ${deb##*/}"
    [[ $version == *"~deb$release" && ${deb##*/} == "bolvexa-create_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ]]
}

# The README's table of package sizes gives, per release, the package's size and its installed size in KiB. Both
# are measured here, and the row for the release the check runs on may be at most a tenth off either.
readme=$(dirname "${BASH_SOURCE[0]}")/../../README.md
readme_sizes_match_the_package() {
    local release size installed row shown_size shown_installed
    release=$(. /etc/os-release && echo "$VERSION_ID")
    size=$((($(stat -c %s "$deb") + 512) / 1024))
    installed=$(dpkg-deb -f "$deb" Installed-Size)
    echo "Measured on Debian $release: size $size KiB, installed $installed KiB"
    row=$(grep "^| Debian $release | " "$readme") || {
        echo "The README has no row for Debian $release in its table of package sizes."
        return 1
    }
    IFS='|' read -r _ _ _ shown_size shown_installed _ <<<"$row"
    shown_size=$(sed -n 's/^ *\([0-9]\+\) KiB *$/\1/p' <<<"$shown_size")
    shown_installed=$(sed -n 's/^ *\([0-9]\+\) KiB *$/\1/p' <<<"$shown_installed")
    echo "The README says: size ${shown_size:-?} KiB, installed ${shown_installed:-?} KiB"
    [[ -n $shown_size && -n $shown_installed ]] || return 1
    within_a_tenth "$shown_size" "$size" && within_a_tenth "$shown_installed" "$installed"
}

# within_a_tenth SHOWN MEASURED: whether SHOWN differs from MEASURED by a tenth of MEASURED at most.
within_a_tenth() {
    local difference=$(($1 - $2))
    ((10 * ${difference#-} <= $2))
}

# The polkit action lets pkexec start the packaged helper and nothing else, for an active session's administrator
# only; both programs start the helper by the path the action names.
polkit_action_pins_the_helper() {
    local policy=$tree/usr/share/polkit-1/actions/hu.bolvexa.Create.setup-account.policy
    local helper=/usr/libexec/bolvexa-create/bolvexa-create-setup
    grep -Fq "<annotate key=\"org.freedesktop.policykit.exec.path\">$helper</annotate>" "$policy" || return 1
    grep -q '<allow_any>no</allow_any>' "$policy" && grep -q '<allow_inactive>no</allow_inactive>' "$policy" &&
        grep -q '<allow_active>auth_admin_keep</allow_active>' "$policy" || return 1
    grep -q '<message xml:lang="hu">' "$policy" && grep -q '<message>' "$policy" || return 1
    [[ $(stat -c %a "$tree$helper") == 755 ]] || return 1
    grep -Fqa "$helper" "$tree/usr/bin/Bolvexa_Create" && grep -Fqa "$helper" "$tree/usr/bin/bolvexa-create-cli"
}

helper_refuses_a_caller_outside_pkexec() {
    local status=0
    env -i "$tree/usr/libexec/bolvexa-create/bolvexa-create-setup" || status=$?
    ((status == 3))
}

menu_entry_is_valid() {
    desktop-file-validate "$tree/usr/share/applications/hu.bolvexa.Create.desktop"
}

metainfo_is_valid() {
    appstreamcli validate --no-net "$tree/usr/share/metainfo/hu.bolvexa.Create.metainfo.xml"
}

# --- The command-line tool from the package ---------------------------------------------------------------------

cli() {
    timeout 60 "$tree/usr/bin/bolvexa-create-cli" "$@"
}

cli_says_the_package_version() {
    local version
    version=$(cli --version) || return 1
    echo "$version"
    # The first line is the version; the second names the client library the program loaded.
    # The package's version is the program's with the Debian release it was built for: 7.0~deb12.
    [[ ${version%%$'\n'*} == "bolvexa-create-cli $(dpkg-deb -f "$deb" Version | sed 's/~deb[0-9]*$//')" ]] || return 1
    [[ $version == *$'\n'"client library: /"*libmariadb.so.3 ]]
}

cli_prints_the_statements() {
    local statements
    statements=$(cli sql) || return 1
    grep -q '^-- Statement 1 of ' <<<"$statements" && grep -q 'CREATE TABLE' <<<"$statements"
}

cli_creates_and_verifies_the_database() {
    printf '%s\n' 'Csomag-Teszt7' | MYSQL_UNIX_PORT=$socket cli create || return 1
    MYSQL_UNIX_PORT=$socket cli verify || return 1
    # The account the create run set up logs in with its new password.
    [[ $(mariadb --no-defaults --socket="$socket" -u bolvexa -p'Csomag-Teszt7' -N -e 'SELECT CURRENT_USER()') == \
        'bolvexa@localhost' ]]
}

# --- The window from the package, on Qt's offscreen platform ----------------------------------------------------

window_connects_to_the_server() {
    QT_QPA_PLATFORM=offscreen MYSQL_UNIX_PORT=$socket "$tree/usr/bin/Bolvexa_Create" &
    local window=$! connections _
    # After its three-second splash the window opens its one connection and keeps it while it is open.
    for _ in $(seq 1 200); do
        connections=$(admin -N -e "SELECT COUNT(*) FROM information_schema.PROCESSLIST
                                   WHERE USER = 'root' AND ID <> CONNECTION_ID()")
        if ((connections > 0)); then
            stop_process "$window" 100
            return 0
        fi
        if ! kill -0 "$window" 2>/dev/null; then
            wait "$window"
            echo "The window ended with status $? without connecting."
            return 1
        fi
        sleep 0.1
    done
    stop_process "$window" 100
    echo "The window did not connect within 20 s."
    return 1
}

window_waits_at_the_startup_dialog_without_a_server() {
    # A missing library or a crash ends the program at once; with no server behind the socket it shows the
    # splash, fails to connect and then waits for an answer in the start-up dialog.
    local status=0
    QT_QPA_PLATFORM=offscreen MYSQL_UNIX_PORT=$work/no-server.sock timeout 6 "$tree/usr/bin/Bolvexa_Create" || status=$?
    if ((status != 124)); then
        echo "The window ended with status $status before 6 s had passed."
        return 1
    fi
}

mkdir -p "$tree"
dpkg-deb -x "$deb" "$tree"
echo "Checking $(basename "$deb") ($(stat -c %s "$deb") bytes), extracted into a temporary folder"
check "lintian finds no error" lintian_finds_no_error
check "the package holds both programs, menu entry, metadata, icons, manual pages" package_holds_its_files
check "dependencies name libmariadb3, Qt and libssl3, the server and pkexec are recommended" \
    dependencies_name_the_client_library_and_recommend_the_server
check "the version and the file name name the Debian release it was built on" package_names_the_release_it_was_built_for
check "the README's sizes for this release are the package's, within a tenth" readme_sizes_match_the_package
check "the polkit action names the packaged set-up helper, which both programs start" polkit_action_pins_the_helper
check "the set-up helper refuses a caller that did not come through pkexec" helper_refuses_a_caller_outside_pkexec
check "desktop-file-validate accepts the menu entry" menu_entry_is_valid
check "appstreamcli accepts the metainfo" metainfo_is_valid
check "bolvexa-create-cli --version says the package version and the client library it loads" cli_says_the_package_version
check "bolvexa-create-cli sql prints the statements" cli_prints_the_statements
start_server
check "bolvexa-create-cli create and verify against a throwaway server" cli_creates_and_verifies_the_database
check "Bolvexa_Create connects to the server and stays open" window_connects_to_the_server
check "Bolvexa_Create without a server waits in its start-up dialog" \
    window_waits_at_the_startup_dialog_without_a_server
echo "package: $passed passed, $failed failed"
((failed == 0))
