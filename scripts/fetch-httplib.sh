#!/usr/bin/env bash
# Puts the single-header httplib.h into DIR for the Windows build. Debian ships cpp-httplib as a
# shared library with a declarations-only header, so the full header comes from Debian's source
# package of the same version as the installed libcpp-httplib-dev (patches applied), fetched with
# an apt configuration of our own (a deb-src list under DIR/apt). Quick when DIR already holds it.
#   scripts/fetch-httplib.sh DIR
set -euo pipefail

dir=${1:?usage: fetch-httplib.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

version=$(dpkg-query -W -f='${Version}' libcpp-httplib-dev 2>/dev/null || true)
if [ -z "$version" ]; then
  echo "fetch-httplib: libcpp-httplib-dev is not installed (scripts/install-deps.sh run)" >&2
  exit 1
fi

stamp="$dir/httplib.version"
if [ -f "$dir/httplib.h" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$version" ]; then
  exit 0
fi

apt_dir="$dir/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$apt_dir/src"
# The same archives as the machine's own binary sources, as source entries.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat > "$apt_dir/sources.list" <<LIST
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
LIST
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Get::List-Cleanup=0"
  -o "Debug::NoLocking=1"
)
# As root, apt would hand the download to its _apt user, who cannot write into a build folder.
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o "APT::Sandbox::User=root")

echo "fetch-httplib: cpp-httplib $version source from Debian's archive"
apt-get "${apt_opts[@]}" -qq update
rm -rf "$apt_dir/src"
mkdir -p "$apt_dir/src"
(cd "$apt_dir/src" && apt-get "${apt_opts[@]}" -qq source --download-only "cpp-httplib=$version")

dsc=$(ls "$apt_dir"/src/cpp-httplib_*.dsc)
# Unpack with Debian's patches applied; only the header is kept. apt has already checked the
# files against the archive's signed index, hence --no-check.
dpkg-source --no-check -x "$dsc" "$apt_dir/src/tree" >/dev/null
cp "$apt_dir/src/tree/httplib.h" "$dir/httplib.h.tmp"
mv "$dir/httplib.h.tmp" "$dir/httplib.h"
echo "$version" > "$stamp"
rm -rf "$apt_dir/src"
echo "fetch-httplib: $dir/httplib.h ($(grep -m1 -o 'CPPHTTPLIB_VERSION "[^"]*"' "$dir/httplib.h"))"
