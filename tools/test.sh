#!/usr/bin/env bash
# Installs what is missing, builds the project and runs every test, in a plain build and again in a build with
# sanitizers, then makes the Debian package and checks it. Each test starts a database server of its own in a
# temporary folder; the machine's own server is never touched. A stage that fails does not stop the ones after it:
# each reports, the last line sums up every test that ran and every stage that failed, and the status is 1 when
# anything failed.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

results=$(mktemp)
trap 'rm -f "$results"' EXIT

# Most of a test's time is a bound running out, a timer or a window, not work: at two tests per core the plain pass
# kept the processors busy a sixth of its time; at four it kept them busy a third and took half as long.
run_tests() {
    ctest --test-dir "$1" -j"$(($(nproc) * 4))" --output-on-failure "${@:2}" | tee -a "$results"
}

plain_suite() {
    build "$root/build" && run_tests "$root/build"
}

# The whole suite once more under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, but for the tests
# that mostly sit out a server's bounds (a stopped server, a held table): they ran above, and add waiting, not code.
# The benchmark programs are built above and run by no test.
sanitized_suite() {
    build "$root/build-sanitize" all -DCMAKE_BUILD_TYPE=Debug -DBOLVEXA_SANITIZE=ON -DBOLVEXA_BENCH=OFF &&
        run_tests "$root/build-sanitize" -E '^(BoundedWaits|HeldTable|layers)\.|HeldByAnotherSession|^desktop\.held_table$'
}

# The threads under ThreadSanitizer: the window's worker and its look at a long wait over the window tests (whose
# create runs and drops also run the statement watch beside them), and the statement watch's thread over its own
# tests (a look that hangs in its connect, a backup lock it ends). Only those two test programs are built. Debian's Qt
# is not built for it: the hand-over points are marked in app/thread_handover.h, and the suppressions file names the
# reports inside Qt. The build is optimised (Release): unoptimised, Qt's own template reads a queued call's
# return slot on the worker's stack after the call has returned, which no mark of ours can order.
thread_sanitized_tests() {
    local suppressions="suppressions=$root/tests/thread_sanitizer.supp" status=0
    build "$root/build-tsan" gui_tests -DBOLVEXA_SANITIZE=thread -DBOLVEXA_BENCH=OFF &&
        cmake --build "$root/build-tsan" -j"$(nproc)" --target statement_watch_tests || return
    TSAN_OPTIONS=$suppressions run_tests "$root/build-tsan" -L '^(gui_tests|statement_watch_tests)$' || status=$?
    return "$status"
}

# The command-line tool needs no Qt: with Qt out of reach and the window switched off, it still configures and builds.
cli_without_qt() {
    build "$root/build-cli" bolvexa-create-cli -DBOLVEXA_GUI=OFF -DBOLVEXA_TESTS=OFF -DBOLVEXA_BENCH=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
}

# The Debian package, made by the README's package command and checked from its own extracted files.
package_and_check() {
    bash "$root/tools/package.sh" &&
        bash "$root/tests/package/check.sh" "$root"/build-package/bolvexa-create_*.deb | tee -a "$results"
}

install_missing "${package_check_tools[@]}" "${package_tools[@]}"
stage "plain build and tests" plain_suite
stage "sanitized build and tests" sanitized_suite
stage "thread-sanitized tests" thread_sanitized_tests
stage "command-line tool without Qt" cli_without_qt
stage "Debian package and its check" package_and_check

suite_verdict "$results"
