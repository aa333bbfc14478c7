#!/bin/sh
# Makes the README's before/after pictures of news.html with lumivane-batch: a plain capture,
# then one with --block-ads --hide-consent, which reads EasyList and EasyPrivacy where
# webext-ublock-origin-chromium installs them (XDG_DATA_DIRS may point elsewhere).
#
#   examples/clean-captures/make-pictures.sh [OUTPUT-FOLDER]   # default docs/screenshots
# lumivane-batch comes from $LUMIVANE_BIN_DIR (default build/bin).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/docs/screenshots}
bin=${LUMIVANE_BIN_DIR:-$root/build/bin}/lumivane-batch
work=$(mktemp -d)
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/examples/clean-captures" \
    >/dev/null 2>&1 &
server=$!
trap 'kill $server; rm -rf "$work"' EXIT
for _ in $(seq 1 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/news.html')" \
        2>/dev/null && break
    sleep 0.1
done
echo "http://127.0.0.1:$port/news.html" > "$work/list.txt"

capture() { # NAME OPTIONS...
    name=$1
    shift
    "$bin" --quiet --no-skip --jobs 1 --format png --thumb 400x300 --folder "$work/$name" \
        --report "$work/$name.csv" "$@" "$work/list.txt" >/dev/null
    cp "$work/$name"/*.png "$out/clean-capture-$name.png"
}
capture before
capture after --block-ads --hide-consent
echo "wrote $out/clean-capture-before.png and $out/clean-capture-after.png"
