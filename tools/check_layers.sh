#!/bin/bash
# Keeps the architecture that the folders draw: reads every #include line of the library, the window, the
# command-line tool and the set-up helper, and names each one that runs against it.
# - provisioning/ stands in six layers, each a folder, from the bottom up: bytes, texts, connection, guards, move,
#   actions. A file includes only its own layer or a layer below; nothing of app/, cli/, helper/, tests/ or bench/,
#   and nothing of Qt.
# - app/ and cli/ include only the library's outward face (the list below).
# - helper/ includes only the set-up helper's statements.
# Usage: bash tools/check_layers.sh [CHECKOUT]   (this checkout where none is named). Exits 1 where an include runs
# against the order, naming each as FILE:LINE.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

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
        if [[ $include =~ ^\<Q ]]; then
            fault "$file:$line: includes $include: the library holds no Qt"
        elif [[ $include =~ ^\"(app|cli|helper|tests|bench)/ ]]; then
            fault "$file:$line: includes $include: the library includes nothing of the programs or the tests"
        elif [[ $include =~ ^\"provisioning/([a-z_]+)/ ]]; then
            other=${BASH_REMATCH[1]}
            theirs=$(rank_of "$other")
            if [[ -z $theirs ]]; then
                fault "$file:$line: includes $include, which stands in no layer"
            elif ((theirs > own)); then
                fault "$file:$line: includes $include: $other stands above $layer"
            fi
        elif [[ $include =~ ^\"provisioning/ ]]; then
            fault "$file:$line: includes $include, which stands in no layer"
        fi
    done < <(includes_of "$file")
done < <(sources provisioning | grep -v '/CMakeLists.txt$')

check_outside() { # FOLDER ALLOWED...: the folder's includes of the library are among ALLOWED
    local folder=$1 file line include header
    shift
    while IFS= read -r file; do
        while IFS=: read -r line include; do
            checked=$((checked + 1))
            [[ $include =~ ^\"(provisioning/[^\"]*)\"$ ]] || continue
            header=${BASH_REMATCH[1]}
            if ! listed "$header" "$@"; then
                fault "$file:$line: includes $include, which is not of what $folder/ may use of the library"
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
