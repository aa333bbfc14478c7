#!/usr/bin/env bash
# Checks that every #include "..." of the product code points down the layers: a folder may
# include its own headers and those of the folders its row lists, nothing else. Fails naming
# each offending file and line.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder                 may include
declare -A allowed=(
    [platform]=""
    [settings]="platform"
    [ui]="platform"
    [brand]="platform ui"
    [online]="platform ui brand"
    [urllist]="platform ui"
    [snapshot]="platform ui"
    [app]="platform settings ui brand online urllist snapshot"
    [tools/Updater]="platform online"
    [tools/lumivane-brand]="platform brand online"
    [tools/lumivane-batch]="platform settings ui brand urllist snapshot"
)

# Sets `target` to the folder a path belongs to: its first component, or two for a tool.
folderOf() {
    case $1 in
    tools/*/*) target=${1#tools/} && target=tools/${target%%/*} ;;
    */*) target=${1%%/*} ;;
    *) target="" ;;
    esac
}

failures=0
for folder in "${!allowed[@]}"; do
    while IFS=: read -r file line text; do
        [[ $text =~ \"([^\"]*)\" ]] && included=${BASH_REMATCH[1]}
        folderOf "$included"
        if [ -z "$target" ]; then
            echo "$file:$line: #include \"$included\" does not name its folder" >&2
        elif [ "$target" = "$folder" ] || [[ " ${allowed[$folder]} " == *" $target "* ]]; then
            continue
        else
            echo "$file:$line: $folder must not include $target (\"$included\");" \
                "it may include: ${allowed[$folder]:-nothing outside itself}" >&2
        fi
        failures=$((failures + 1))
    done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.h.in' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" || true)
done

# A folder of product code that the table does not know is a folder nobody placed.
for folder in */ tools/*/; do
    folder=${folder%/}
    case $folder in build* | tests | bench | fuzz | docs | examples | data | cmake | scripts | tools) continue ;; esac
    if [ -n "$(find "$folder" -maxdepth 1 -name '*.cpp' -print -quit)" ] && [ -z "${allowed[$folder]+x}" ]; then
        echo "$folder: a folder of code missing from the table in $0" >&2
        failures=$((failures + 1))
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "check-includes: FAILED: $failures include(s) against the layers" >&2
    exit 1
fi
echo "check-includes: every include points down the layers"
