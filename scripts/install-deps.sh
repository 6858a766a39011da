#!/usr/bin/env bash
# Installs what the build (and, with "test", the tests and benchmarks) need on Debian,
# then the npm packages from the lock file. Quick when everything is already there.
#   scripts/install-deps.sh run|package|test
set -euo pipefail
cd "$(dirname "$0")/.."

profile=${1:-run}

# Build and run: compiler, CMake, the HTTP server library, GTK and WebKitGTK, rsvg-convert for the
# icon, Node for the web build, and Inter, the typeface the page is set in (without it the page
# falls back to the system's sans-serif once WebKit has tried the rest of its font list, which
# holds the first frame back by about 60 ms here).
run_pkgs=(g++ cmake make pkg-config libcpp-httplib-dev libgtk-3-dev libwebkit2gtk-4.1-dev librsvg2-bin nodejs npm
          fonts-inter)
# Tests: GoogleTest, Chromium for the page, Xvfb and X tools for the real window, ImageMagick for
# screenshots, curl, the Windows cross compiler and Wine, clang's fuzzer runtime, the benchmark
# tools, SQLite's shell to read the web view's local storage, mpg123 to decode the voice pack,
# PulseAudio with sox to record and measure what the real window plays, Python's GTK 3 bindings
# for the drag source that drops files on the real window, and the checkers of the desktop entry,
# the AppStream metadata and the Debian package; for the Windows build icoutils (its icon file, and
# reading the executable's resources back), NSIS for its installer and xmllint for its manifest.
test_pkgs=(libgtest-dev chromium xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core curl
           g++-mingw-w64-x86-64 wine wine64 dpkg-dev clang libclang-rt-14-dev iproute2
           nginx wrk hyperfine sqlite3 mpg123 pulseaudio pulseaudio-utils sox python3-gi gir1.2-gtk-3.0
           desktop-file-utils appstream lintian icoutils nsis libxml2-utils)

pkgs=("${run_pkgs[@]}")
# The Debian package: dpkg-shlibdeps reads its dependencies off the executable.
[ "$profile" = package ] && pkgs+=(dpkg-dev)
[ "$profile" = test ] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  # Node may come from another Debian archive under the same package name; any installed one does.
  if [ "$p" = nodejs ] && command -v node >/dev/null; then continue; fi
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing Debian packages: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages, reinstalled only when the lock file changed.
stamp=node_modules/.lock-stamp
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  npm ci --no-audit --no-fund
  echo "$want" > "$stamp"
fi
