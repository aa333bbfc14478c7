#!/usr/bin/env bash
# Installs the Debian packages Lumivane builds, tests and runs with.
# Quick when everything is present: apt is only touched for what is missing.
# install-deps.sh scale-out also installs what scripts/scale-out-check.sh runs (a one-node Slurm);
# install-deps.sh package-check what scripts/package-check.sh needs to build and check the package.
# install-deps.sh bench also installs the peers and corpora of bench/*.sh (node and npm as the
# machine has them; bench/puppeteer's packages come with npm ci).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin
    libjpeg62-turbo-dev libgif-dev libpng-dev libwebp-dev libssl-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libpsl-dev nlohmann-json3-dev
    xvfb xauth fonts-dejavu-core php-cli openssl python3-pil
    7zip
    clang libclang-rt-14-dev clang-format clang-tidy clazy
)
case "${1:-}" in
    "") ;;
    scale-out) packages+=(slurmctld slurmd slurm-client munge) ;;
    package-check)
        packages+=(dpkg-dev lintian desktop-file-utils appstream pandoc librsvg2-bin man-db
            bash-completion) ;;
    bench) packages+=(chromium python3.11-doc linux-perf cutycapt imagemagick) ;;
    *) echo "install-deps.sh: unknown package group \"$1\" (known: scale-out, package-check, bench)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
