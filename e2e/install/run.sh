#!/usr/bin/env bash
# The Linux install: the desktop entry and the AppStream metadata validated, the Debian package's
# contents and control data checked, `make install`'s rules under a prefix and DESTDIR, and the
# package installed into a scratch root, where the installed game starts in a real window under
# Xvfb, carries the application id as its window class, serves the page, and leaves the player's
# data folder behind when the package is removed. lintian reads the package when it is there.
#   e2e/install/run.sh BUILD_DIR
# Prints "N passed, M failed" last and exits non-zero on any failure.
set -uo pipefail

BUILD=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
SELF=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
STAGE=${2:-outer}
APP_ID=org.moodhurl.Moodhurl

# The window part runs in a network namespace of its own (port 47613 is then surely free) and on
# an Xvfb display of its own.
if [ "$STAGE" = outer ]; then
  userns=()
  [ "$(id -u)" -ne 0 ] && userns=(-r)
  if unshare "${userns[@]}" -n true 2>/dev/null; then
    exec unshare "${userns[@]}" -n sh -c 'ip link set lo up && exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$0" "$1" x' "$SELF" "$BUILD"
  fi
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$SELF" "$BUILD" x
fi

# Every wait below is scaled by the one factor of e2e/lib/machine.sh (MH_SLOW chooses).
slow=$(sh "$ROOT/e2e/lib/machine.sh" slow)
OUT="$BUILD/install-test"
rm -rf "$OUT"
mkdir -p "$OUT"
SCRATCH=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$SCRATCH"' EXIT

passed=0
failed=0
check() {  # check NAME CONDITION-EXIT-STATUS [DETAIL]
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1)); echo "ok   $1"
  else
    failed=$((failed + 1)); echo "FAIL $1${3:+: $3}"
  fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

deb=$(ls "$BUILD"/moodhurl_*.deb 2>/dev/null | head -1)
check "the package is built" $([ -n "$deb" ]; echo $?) "no $BUILD/moodhurl_*.deb (make package)"
[ -n "$deb" ] || finish

# --- What the package holds ----------------------------------------------------------------------
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
want=$(printf '%s\n' usr/bin/moodhurl "usr/share/applications/$APP_ID.desktop" \
  "usr/share/icons/hicolor/256x256/apps/$APP_ID.png" \
  "usr/share/icons/hicolor/scalable/apps/$APP_ID.svg" "usr/share/metainfo/$APP_ID.metainfo.xml" \
  usr/share/doc/moodhurl/copyright usr/share/doc/moodhurl/changelog.gz | sort)
check "the package holds the game, its entry, its two icons, its metadata, copyright and changelog, nothing else" \
  $([ "$files" = "$want" ]; echo $?) "$(diff <(echo "$want") <(echo "$files") | grep '^[<>]' | tr '\n' ' ')"
outside=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v -E '^\./(usr/.*)?$')
check "everything it installs lies under /usr" $([ -z "$outside" ]; echo $?) "$outside"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep . | sort | tr '\n' ' ')
check "no maintainer scripts (removal touches nothing outside the package)" \
  $([ "$control" = "control md5sums " ]; echo $?) "control files: $control"
depends=$(dpkg-deb -f "$deb" Depends)
check "dependencies read off the executable" \
  $(grep -q 'libwebkit2gtk-4.1-0' <<<"$depends" && grep -q 'libcpp-httplib' <<<"$depends"; echo $?) "$depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
check "it recommends the typeface the page is set in" $([ "$recommends" = fonts-inter ]; echo $?) "$recommends"

dpkg-deb -x "$deb" "$SCRATCH/x"
desktop-file-validate "$SCRATCH/x/usr/share/applications/$APP_ID.desktop" >"$OUT/desktop.txt" 2>&1
check "desktop-file-validate accepts the entry" $? "$(cat "$OUT/desktop.txt")"
appstreamcli validate --no-net "$SCRATCH/x/usr/share/metainfo/$APP_ID.metainfo.xml" >"$OUT/appstream.txt" 2>&1
check "appstreamcli validate accepts the metadata" $? "$(cat "$OUT/appstream.txt")"
entry="$SCRATCH/x/usr/share/applications/$APP_ID.desktop"
check "the entry starts moodhurl, names the icon and window class by the application id" \
  $(grep -qx 'Exec=moodhurl' "$entry" && grep -qx "Icon=$APP_ID" "$entry" &&
    grep -qx "StartupWMClass=$APP_ID" "$entry" && grep -qx 'Name=Moodhurl' "$entry" &&
    grep -qx 'Categories=Game;ArcadeGame;' "$entry"; echo $?)
meta="$SCRATCH/x/usr/share/metainfo/$APP_ID.metainfo.xml"
check "the metadata carries the application id and launches the entry" \
  $(grep -q "<id>$APP_ID</id>" "$meta" && grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$meta"; echo $?)
check "the metadata states the MIT licence" $(grep -q '<project_license>MIT</project_license>' "$meta"; echo $?)
doc="$SCRATCH/x/usr/share/doc/moodhurl"
check "the copyright file is machine-readable and puts the game under the MIT (Expat) licence" \
  $(head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
    awk '/^Files: \*$/{f=1; next} f && /^License:/{print; exit}' "$doc/copyright" | grep -qx 'License: Expat'; echo $?)
version=$(dpkg-deb -f "$deb" Version)
check "the changelog is compressed, and its newest entry is the package's version" \
  $(zcat "$doc/changelog.gz" 2>/dev/null | head -1 | grep -q "^moodhurl ($version) "; echo $?) \
  "$(zcat "$doc/changelog.gz" 2>/dev/null | head -1) / $version"
size=$(identify -format '%wx%h' "$SCRATCH/x/usr/share/icons/hicolor/256x256/apps/$APP_ID.png" 2>/dev/null)
check "the PNG icon is 256 x 256" $([ "$size" = 256x256 ]; echo $?) "got $size"

# --- make install: a prefix and DESTDIR ----------------------------------------------------------
make -s -C "$ROOT" install BUILD="$BUILD" PREFIX=/opt/mh DESTDIR="$SCRATCH/destdir" >"$OUT/install.log" 2>&1
installed=$(cd "$SCRATCH/destdir/opt/mh" 2>/dev/null && find . -type f | sed 's|^\./||' | sort)
check "make install PREFIX=... DESTDIR=... puts the same files under DESTDIR/PREFIX" \
  $([ "$installed" = "$(sed 's|^usr/||' <<<"$want")" ]; echo $?) "$(tail -3 "$OUT/install.log") $installed"

# --- Installed into a scratch root with dpkg, started, removed -----------------------------------
R="$SCRATCH/root"
mkdir -p "$R/var/lib/dpkg/info" "$R/var/lib/dpkg/updates"
touch "$R/var/lib/dpkg/status"
force=(--force-depends)  # the scratch root has none of the libraries; the machine's are used
[ "$(id -u)" -ne 0 ] && force+=(--force-not-root)
dpkg --root="$R" "${force[@]}" --log=/dev/null -i "$deb" >"$OUT/dpkg-install.log" 2>&1
check "dpkg installs the package into a scratch root" $? "$(tail -3 "$OUT/dpkg-install.log")"
check "dpkg records it as installed" \
  $(dpkg --root="$R" -s moodhurl 2>/dev/null | grep -qx 'Status: install ok installed'; echo $?)

export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/config"
unset XDG_DATA_HOME XDG_CACHE_HOME
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
"$R/usr/bin/moodhurl" >"$OUT/game.log" 2>&1 &
game=$!
win=$(timeout $((20 * slow)) xdotool search --sync --all --onlyvisible --pid "$game" --name '^Moodhurl$' 2>/dev/null | head -1)
check "the installed game opens its window" $([ -n "$win" ]; echo $?) "$(tail -3 "$OUT/game.log")"
if [ -n "$win" ]; then
  class=$(xprop -id "$win" WM_CLASS 2>/dev/null)
  check "its window class is the application id" $(grep -q "\"$APP_ID\"" <<<"$class"; echo $?) "$class"
  for _ in $(seq $((50 * slow))); do
    curl -s --max-time 2 -o "$OUT/page.html" http://127.0.0.1:47613/ && break
    sleep 0.2
  done
  check "it serves the page on 127.0.0.1:47613" $(cmp -s "$OUT/page.html" "$BUILD/web/index.html"; echo $?)
  # Local storage written by the page, so the data folder holds the player's data.
  for _ in $(seq $((50 * slow))); do
    [ -n "$(find "$XDG_CONFIG_HOME/Moodhurl" -name '*.localstorage' 2>/dev/null)" ] && break
    sleep 0.2
  done
  "$BUILD/host/x-close-window" "$win"
fi
for _ in $(seq $((100 * slow))); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then kill "$game"; rc=timeout; else wait "$game"; rc=$?; fi
check "it exits 0 when its window is closed" $([ "$rc" = 0 ]; echo $?) "exit $rc"
check "it made the data folder" $([ -d "$XDG_CONFIG_HOME/Moodhurl" ]; echo $?)
touch "$XDG_CONFIG_HOME/Moodhurl/player-file"

dpkg --root="$R" "${force[@]}" --log=/dev/null --remove moodhurl >"$OUT/dpkg-remove.log" 2>&1
check "dpkg removes the package" $? "$(tail -3 "$OUT/dpkg-remove.log")"
left=$(cd "$R" && find usr -type f 2>/dev/null)
check "no installed file is left behind" $([ -z "$left" ]; echo $?) "$left"
check "the player's data folder stays" $([ -f "$XDG_CONFIG_HOME/Moodhurl/player-file" ] &&
  [ -d "$XDG_CONFIG_HOME/Moodhurl/WebKit" ]; echo $?)

# --- lintian --------------------------------------------------------------------------------------
# Tags that follow from the package's deliberate shape (see the README's Install section): it holds
# only the game's own files with its copyright and changelog, and the game lives in /usr/bin like
# the other programs a desktop starts.
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" >"$OUT/lintian.txt" 2>/dev/null
  expected='package-section-games-but-contains-no-game|no-manual-page'
  unexpected=$(grep -E '^[EW]: ' "$OUT/lintian.txt" | grep -v -E ": ($expected)( |$)")
  check "lintian finds nothing beyond the known tags" $([ -z "$unexpected" ]; echo $?) "$unexpected"
  missing_docs=$(grep -E ': (no-copyright-file|no-changelog|copyright-[a-z-]+|changelog-[a-z-]+)( |$)' "$OUT/lintian.txt")
  check "lintian finds the copyright file and the changelog, and nothing wrong with them" \
    $([ -z "$missing_docs" ]; echo $?) "$missing_docs"
  sed 's/^/  lintian: /' "$OUT/lintian.txt"
else
  echo "skip lintian (not installed)"
fi

finish
