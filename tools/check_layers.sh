#!/bin/bash
# Keeps the architecture that the folders draw: reads every #include line of the library, the window, the
# command-line tool and the set-up helper, finds the file each one reaches as the compiler finds it, and names each
# one that runs against the architecture.
# - provisioning/ stands in six layers, each a folder, from the bottom up: bytes, texts, connection, guards, move,
#   actions. A file includes only its own layer or a layer below; nothing of app/, cli/, helper/, tests/ or bench/,
#   and nothing of Qt.
# - app/ and cli/ include only the library's outward face (the list below).
# - helper/ includes only the set-up helper's statements.
# An include is judged by the file it reaches, whatever its spelling ("../move/x.h", <provisioning/move/x.h>): the
# compiler's own search lists for the project's include folders (the checkout, MariaDB Connector/C's and Qt's) say
# where it looks, in its order: a quoted name in the including file's folder first.
# Usage: bash tools/check_layers.sh [CHECKOUT]   (this checkout where none is named). Exits 1 where an include runs
# against the order, naming each as FILE:LINE.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
root=$(pwd -P)

layers=(bytes texts connection guards move actions)
# What the window and the command-line tool may include of the library: the actions, the connection they take and
# the error model, and what the two show (the catalogue's texts, the waits, the kept records, the checks of a login and
# a password, other sessions' texts made harmless, the error display's wording, wiped secrets, Windows-1250 names, and
# the statement type the create run's statements come in).
outward=(
    provisioning/actions/create_run.h
    provisioning/actions/drop_database.h
    provisioning/actions/installation_check.h
    provisioning/actions/restore.h
    provisioning/connection/client_library.h
    provisioning/connection/connection.h
    provisioning/connection/database_error.h
    provisioning/connection/error_text.h
    provisioning/guards/login_check.h
    provisioning/guards/wait_reports.h
    provisioning/move/office_records.h
    provisioning/texts/error_message.h
    provisioning/texts/sanitiser.h
    provisioning/texts/statement.h
    provisioning/texts/statement_texts.h
    provisioning/bytes/password_rule.h
    provisioning/bytes/secret.h
    provisioning/bytes/windows1250.h
)
helper_may=(provisioning/texts/account_statements.h)

rank_of() { # the layer's place from the bottom, or nothing for a folder that is no layer
    local i
    for i in "${!layers[@]}"; do
        [[ ${layers[$i]} == "$1" ]] && echo "$i" && return
    done
    return 0
}
listed() { # WORD LIST...: whether WORD is in LIST
    local word=$1 item
    shift
    for item in "$@"; do [[ $item == "$word" ]] && return 0; done
    return 1
}

faults=0
checked=0
fault() {
    echo "$1"
    faults=$((faults + 1))
}

includes_of() { # FILE: LINE:"header" or LINE:<header>, one include a line
    grep -n -E '^[[:space:]]*#[[:space:]]*include' "$1" |
        sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1:\2/'
}
sources() { find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort; }

# The compiler's search lists: the folders it looks in for a quoted name after the including file's own, and for a
# name in angle brackets.
quote_dirs=()
angle_dirs=()
search_lists() {
    local flags=(-std=c++20 -I "$root") mode="" line
    # shellcheck disable=SC2207 # the flags are words
    flags+=($(pkg-config --cflags-only-I libmariadb Qt6Widgets Qt6Concurrent 2>/dev/null || true))
    while IFS= read -r line; do
        case $line in
        '#include "..." search starts here:') mode=quote ;;
        '#include <...> search starts here:') mode=angle ;;
        'End of search list.') mode="" ;;
        ' '*)
            line=${line# }
            line=${line% (framework directory)}
            [[ $mode == quote ]] && quote_dirs+=("$line")
            [[ $mode == angle ]] && angle_dirs+=("$line")
            ;;
        esac
    done < <("${CXX:-c++}" "${flags[@]}" -E -v -x c++ /dev/null 2>&1 >/dev/null)
}
search_lists

# normalised PATH: the path without "." and ".." steps (the checkout's own files are no symbolic links).
normalised() {
    local part parts=() IFS=/
    for part in $1; do
        case $part in
        '' | .) ;;
        ..) ((${#parts[@]})) && unset 'parts[${#parts[@]}-1]' ;;
        *) parts+=("$part") ;;
        esac
    done
    normal="/${parts[*]}"
}

# reached FILE SPELLED: sets target to the file the include reaches, as a path from the checkout's root where it is
# one of the checkout's (app/x.h), as an absolute path where it is outside, and to nothing where the compiler would
# find none.
reached() {
    local file=$1 spelled=$2 name dir dirs=()
    name=${spelled:1:${#spelled}-2}
    target=""
    [[ $spelled == \"* ]] && dirs=("$root/${file%/*}" "${quote_dirs[@]}")
    dirs+=("${angle_dirs[@]}")
    for dir in "${dirs[@]}"; do
        if [[ -f $dir/$name ]]; then
            normalised "$dir/$name"
            target=$normal
            break
        fi
    done
    [[ $target == "$root"/* ]] && target=${target#"$root"/}
    return 0
}

# said SPELLED REACHED: sets shown to the include as the message names it: its spelling, and the checkout's file it
# reaches where the spelling names another.
said() {
    shown=$1
    if [[ -n $2 && $2 != /* && ${1:1:${#1}-2} != "$2" ]]; then
        shown="$1 ($2)"
    fi
}

while IFS= read -r file; do
    folder=${file#provisioning/}
    if [[ $folder != */* ]]; then
        fault "$file: stands in no layer; the library's files stand in ${layers[*]}"
        continue
    fi
    layer=${folder%%/*}
    own=$(rank_of "$layer")
    if [[ -z $own ]]; then
        fault "$file: $layer/ is no layer of the library (${layers[*]})"
        continue
    fi
    while IFS=: read -r line include; do
        checked=$((checked + 1))
        reached "$file" "$include"
        said "$include" "$target"
        if [[ $include =~ ^\<Q || $target == */qt6/* ]]; then
            fault "$file:$line: includes $shown: the library holds no Qt"
        elif [[ $target =~ ^(app|cli|helper|tests|bench)/ || (-z $target && $include =~ ^\"(app|cli|helper|tests|bench)/) ]]; then
            fault "$file:$line: includes $shown: the library includes nothing of the programs or the tests"
        elif [[ $target =~ ^provisioning/([a-z_]+)/ || (-z $target && $include =~ ^\"provisioning/([a-z_]+)/) ]]; then
            other=${BASH_REMATCH[1]}
            theirs=$(rank_of "$other")
            if [[ -z $theirs ]]; then
                fault "$file:$line: includes $shown, which stands in no layer"
            elif ((theirs > own)); then
                fault "$file:$line: includes $shown: $other stands above $layer"
            fi
        elif [[ $target =~ ^provisioning/ || (-z $target && $include =~ ^\"provisioning/) ]]; then
            fault "$file:$line: includes $shown, which stands in no layer"
        elif [[ -n $target && $target != /* ]]; then
            fault "$file:$line: includes $shown, which stands outside the library"
        fi
    done < <(includes_of "$file")
done < <(sources provisioning | grep -v '/CMakeLists.txt$')

check_outside() { # FOLDER ALLOWED...: the folder's includes of the library are among ALLOWED
    local folder=$1 file line include header
    shift
    while IFS= read -r file; do
        while IFS=: read -r line include; do
            checked=$((checked + 1))
            reached "$file" "$include"
            if [[ $target == provisioning/* ]]; then
                header=$target
            elif [[ -z $target && $include =~ ^\"(provisioning/[^\"]*)\"$ ]]; then
                header=${BASH_REMATCH[1]}
            else
                continue
            fi
            if ! listed "$header" "$@"; then
                said "$include" "$header"
                fault "$file:$line: includes $shown, which is not of what $folder/ may use of the library"
            fi
        done < <(includes_of "$file")
    done < <(sources "$folder")
}
check_outside app "${outward[@]}"
check_outside cli "${outward[@]}"
check_outside helper "${helper_may[@]}"

if ((faults > 0)); then
    echo "layers: $faults of $checked includes run against the order"
    exit 1
fi
echo "layers: $checked includes checked, every one keeps the order"
