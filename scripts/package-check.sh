#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with apt-get, uses the
# installed copy, removes it and checks nothing of it is left. Meant for CI's
# throwaway machine: it needs root and apt, and skips without them.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "package-check: SKIPPED: not root (it installs the package on this machine)"
    exit 0
fi
if ! command -v apt-get >/dev/null || ! command -v dpkg >/dev/null; then
    echo "package-check: SKIPPED: no apt-get or dpkg on this machine"
    exit 0
fi

fail() {
    echo "package-check: FAILED: $*" >&2
    exit 1
}
step() { echo "package-check: $*"; }

# What only this check needs besides the build: the package tools, the validators, the
# manual page and icon renderers, man itself and bash completion.
./scripts/install-deps.sh package-check
export DEBIAN_FRONTEND=noninteractive
apt_get=(apt-get -o DPkg::Lock::Timeout=600 -y --no-install-recommends)

build=${LUMIVANE_BUILD_DIR:-build}
step "building the package in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null
rm -f "$build"/lumivane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/lumivane_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single lumivane_*.deb"
deb=$(basename "${debs[0]}")

step "lintian $deb"
if ! tags=$(lintian --fail-on error "$build/$deb" 2>&1); then
    echo "$tags" >&2
    fail "lintian reports errors"
fi

work=$(mktemp -d)
installed=0
cleanup() {
    if [ "$installed" -eq 1 ]; then
        "${apt_get[@]}" purge lumivane >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

step "apt-get install ./$deb"
(cd "$build" && "${apt_get[@]}" install "./$deb" >/dev/null)
installed=1
dpkg-query -L lumivane >"$work/files"

[ "$(readlink -f "$(command -v lumivane-batch)")" = /usr/lib/lumivane/lumivane-batch ] \
    || fail "lumivane-batch on PATH is not the installed copy"
[ "$(lumivane-batch --version)" = "lumivane-batch 2.0" ] || fail "lumivane-batch --version"

step "one page with the installed lumivane-batch"
echo "file://$PWD/examples/site/text.html" >"$work/list.txt"
(cd "$work" && QTWEBENGINE_DISABLE_SANDBOX=1 lumivane-batch --folder out --format png \
    --report report.csv --gallery gallery.html --quiet list.txt) || fail "the one-page run failed"
grep -q ',Success,' "$work/report.csv" || fail "the page did not end as Success: $(cat "$work/report.csv")"
ls "$work"/out/*.png >/dev/null || fail "no thumbnail written"
grep -q '<figure class="tile Success"' "$work/gallery.html" || fail "the gallery has no tile"

step "manual pages, desktop entry, metainfo, icons, completion"
for page in lumivane lumivane-batch lumivane-brand; do
    man -w "$page" >/dev/null || fail "man -w $page"
done
desktop-file-validate /usr/share/applications/org.lumivane.Lumivane.desktop || fail "desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/org.lumivane.Lumivane.metainfo.xml \
    || fail "metainfo"
for icon in scalable/apps/lumivane.svg 48x48/apps/lumivane.png 256x256/apps/lumivane.png; do
    [ -f "/usr/share/icons/hicolor/$icon" ] || fail "icon $icon"
done
words=$(bash -c 'source /usr/share/bash-completion/bash_completion
    COMP_WORDS=(lumivane-batch --format w); COMP_CWORD=2; COMP_LINE="lumivane-batch --format w"
    COMP_POINT=${#COMP_LINE}; _completion_loader lumivane-batch; _lumivane_batch; echo "${COMPREPLY[*]}"')
[ "$words" = webp ] || fail "bash completion of lumivane-batch --format w gave \"$words\""

step "apt-get purge lumivane"
"${apt_get[@]}" purge lumivane >/dev/null
installed=0
! dpkg-query -W lumivane >/dev/null 2>&1 || fail "the package is still known to dpkg"
while read -r path; do
    [ -d "$path" ] && [ ! -L "$path" ] && continue
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after removal"
done <"$work/files"
[ ! -e /usr/lib/lumivane ] || fail "/usr/lib/lumivane is left after removal"

step "OK"
