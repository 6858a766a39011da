#!/usr/bin/env bash
# The Windows installer (build-win/Moodhurl-Setup-<version>.exe) in a fresh Wine prefix, in a
# virtual X display and a network namespace of its own (port 47613 is then surely free):
#  - a silent install without the web view runtime: the files, the Start menu and desktop
#    shortcuts, the per-user Uninstall key's values, no box on screen;
#  - the installed game starts from the install folder and serves the page;
#  - a second install over it replaces the installed files;
#  - the silent uninstall removes files, shortcuts and key and leaves the data folder;
#  - the interactive installer tells the player the game's own runtime message when the runtime
#    is missing (also when its updater left version 0.0.0.0 behind), and not when it is there,
#    and installs either way.
#   e2e/wine/installer.sh BUILD BUILD_WIN
# Prints "N passed, M failed" last; exits non-zero on any failure.
set -uo pipefail

build=$(realpath "${1:-build}")
build_win=$(realpath "${2:-build-win}")
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${MH_WINE_INNER:-}" ]; then
  for tool in wine wineboot wineserver xvfb-run curl ss strings wrestool icotool; do
    command -v "$tool" >/dev/null || { echo "installer checks: $tool is missing (make deps-test)"; exit 1; }
  done
  mkdir -p "$build_win"
  netns=()
  if unshare -r -n true 2>/dev/null; then
    netns=(unshare -r -n sh -c 'ip link set lo up && exec "$0" "$@"')
  fi
  exec flock "$build_win/.installer.lock" env MH_WINE_INNER=1 "${netns[@]}" \
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi

version=$(sed -n 's/^project(moodhurl VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
setup=$build_win/Moodhurl-Setup-$version.exe
tools=$build_win/wine-tools
out=$build_win/installer-checks
rm -rf "$out"
mkdir -p "$out"

# A fresh prefix each run, with a home of its own (Wine links the prefix's Desktop to $HOME's).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home
mkdir -p "$HOME"
export WINEPREFIX=$scratch/prefix
. "$here/lib.sh"
finish() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

for f in "$setup" "$build_win/moodhurl.exe" "$tools/winctl.exe" "$tools/EmbeddedBrowserWebView.dll" \
         "$build/web/index.html"; do
  if [ ! -f "$f" ]; then
    fail "build output present" "$f is missing (make build windows-installer)"
    finish
  fi
done

# run_wine SECONDS PROGRAM ARGS...: sets $status to the exit status, or "timeout".
status=
run_wine() {
  local limit=$(($1 * slow))
  shift
  timeout "$limit" wine "$@" >/dev/null 2>&1
  status=$?
  [ "$status" -eq 124 ] && status=timeout
}

echo "installer checks: creating a fresh prefix"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w

users_dir=$(ls -d "$WINEPREFIX"/drive_c/users/*/ | grep -v /Public/ | head -1)
win_user=$(basename "$users_dir")
install_dir="${users_dir}AppData/Local/Programs/Moodhurl"
win_install_dir="C:\\users\\$win_user\\AppData\\Local\\Programs\\Moodhurl"
start_menu_link="${users_dir}AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Moodhurl.lnk"
desktop_link="${users_dir}Desktop/Moodhurl.lnk"
data_dir="${users_dir}AppData/Roaming/Moodhurl"
uninstaller="Uninstall Moodhurl.exe"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\org.moodhurl.Moodhurl'
runtime_client='HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
runtime_message='Moodhurl needs the Microsoft Edge WebView2 Runtime.

It is built into Windows 10 and 11. If it is missing, install it free from Microsoft (search "WebView2 Runtime") and try again.'

installed_files() { (cd "$install_dir" 2>/dev/null && find . -type f | sed 's|^\./||' | sort | paste -sd'|'); }
want_files="LICENSE.txt|THIRD-PARTY-NOTICES.txt|$uninstaller|moodhurl.exe"
# The key's values as NAME=VALUE lines, sorted.
key_values() {
  wine reg query "$key" 2>/dev/null | tr -d '\r' |
    awk -F'    ' 'NF >= 4 && $2 != "" {print $2 "=" $4}' | sort
}
# Both shortcuts name the installed game (the path is stored in ANSI and UTF-16 forms).
links_point_home() {
  for l in "$start_menu_link" "$desktop_link"; do
    local text
    text=$({ strings "$l"; strings -e l "$l"; } 2>/dev/null)
    grep -qiF "$win_install_dir\\moodhurl.exe" <<<"$text" || return 1
  done
}

# Checks what a completed install left behind.   expect_installed LABEL
expect_installed() {
  local label=$1
  expect "$label: installed files" "$(installed_files)" "$want_files"
  if cmp -s "$install_dir/moodhurl.exe" "$build_win/moodhurl.exe"; then pass "$label: the game is the build's"; else fail "$label: the game is the build's"; fi
  if links_point_home; then pass "$label: Start menu and desktop shortcuts start the installed game"
  else fail "$label: Start menu and desktop shortcuts start the installed game" "$(ls "$(dirname "$start_menu_link")" "$(dirname "$desktop_link")" 2>&1 | tr '\n' ' ')"; fi
  local size_kb
  size_kb=$(du -sk --apparent-size "$install_dir" | cut -f1)
  local values
  values=$(key_values)
  local want
  want=$(sort <<EOF
DisplayIcon=$win_install_dir\\moodhurl.exe,0
DisplayName=Moodhurl
DisplayVersion=$version
EstimatedSize=ESTIMATE
InstallLocation=$win_install_dir
NoModify=0x1
NoRepair=0x1
Publisher=The Moodhurl developers
QuietUninstallString="$win_install_dir\\$uninstaller" /S
URLInfoAbout=https://moodhurl.org/
UninstallString="$win_install_dir\\$uninstaller"
EOF
)
  # The estimate is the folder's size in KiB, give or take the rounding of each file.
  local estimate
  estimate=$(sed -n 's/^EstimatedSize=//p' <<<"$values")
  if [ -n "$estimate" ] && [ $((estimate)) -ge $((size_kb - 8)) ] && [ $((estimate)) -le $((size_kb + 8)) ]; then
    values=$(sed 's/^EstimatedSize=.*/EstimatedSize=ESTIMATE/' <<<"$values")
  fi
  expect "$label: Uninstall key values (estimated size ~${size_kb} KiB)" "$values" "$want"
}

# === Silent install, no runtime =================================================================
box_seen=0
watch_boxes() {  # records whether any dialog captioned like the installer shows up
  while kill -0 "$1" 2>/dev/null; do
    [ "$(winctl step "Moodhurl $version Setup")" = none ] || box_seen=1
    sleep 0.3
  done
}
wine "$setup" /S >/dev/null 2>&1 &
setup_pid=$!
watch_boxes "$setup_pid"
wait "$setup_pid"
expect "silent install without the runtime: exit status 0, nothing on screen" "$? $box_seen" "0 0"
expect_installed "silent install"
expect "nothing written to the data folder" "$([ -e "$data_dir" ] && echo present || echo absent)" absent
# The game's icon on the installer and on the uninstaller it wrote, at every size.
icon_sizes() {
  wrestool -x -t 14 "$1" 2>/dev/null > "$out/icon.ico"
  icotool -l "$out/icon.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | sort -n | paste -sd' '
}
for exe in "$setup" "$install_dir/$uninstaller"; do
  expect "$(basename "$exe") carries the game's icon" "$(icon_sizes "$exe")" \
    "$(icon_sizes "$build_win/moodhurl.exe")"
done

# === The installed game, started from its folder ==================================================
mkdir -p "$WINEPREFIX/drive_c/standin/1.2.3.4/EBWebView/x64"
cp "$tools/EmbeddedBrowserWebView.dll" "$WINEPREFIX/drive_c/standin/1.2.3.4/EBWebView/x64/"
wine reg add 'HKCU\SOFTWARE\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}' \
  /v EBWebView /d 'C:\standin\1.2.3.4' /f >/dev/null 2>&1
log=$out/standin.log
(cd "$install_dir" && MH_STANDIN_LOG='Z:'$(tr / '\\' <<<"$log") wine "$win_install_dir\\moodhurl.exe" >/dev/null 2>&1) &
game_pid=$!
navigated() { grep -q '^Navigate http://127.0.0.1:47613/index.html' "$log" 2>/dev/null; }
if wait_for 30 navigated; then
  pass "the installed game opens its web view on http://127.0.0.1:47613/index.html"
  curl -s --max-time 5 -o "$out/page.html" http://127.0.0.1:47613/
  if cmp -s "$out/page.html" "$build/web/index.html"; then pass "the installed game serves the page"; else fail "the installed game serves the page"; fi
else
  fail "the installed game opens its web view"
fi
winctl close >/dev/null
wait_for 15 eval '! kill -0 "$game_pid" 2>/dev/null'
wait "$game_pid"
expect "the installed game exits 0 when closed" "$?" 0
wine reg delete 'HKCU\SOFTWARE\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}' /f >/dev/null 2>&1
if [ -d "$data_dir" ]; then pass "the game made its data folder"; else fail "the game made its data folder"; fi
mkdir -p "$data_dir"
echo best > "$data_dir/player-file"

# === A second install over the first ==============================================================
# The installed game is marked as an older build: the new install must replace it.
echo older > "$install_dir/moodhurl.exe"
run_wine 120 "$setup" /S
expect "install over it: exit status 0" "$status" 0
expect_installed "install over it"
expect "install over it: the data folder stays" "$(cat "$data_dir/player-file" 2>/dev/null)" best

# === Silent uninstall =============================================================================
# The uninstaller copies itself away and runs from there; the first process ends at once.
run_wine 60 "$win_install_dir\\$uninstaller" /S
gone() { [ ! -e "$install_dir" ] && [ ! -e "$start_menu_link" ] && [ ! -e "$desktop_link" ]; }
wait_for 60 gone
expect "uninstall: the install folder is gone" "$([ -e "$install_dir" ] && installed_files || echo gone)" gone
expect "uninstall: both shortcuts are gone" "$(ls "$start_menu_link" "$desktop_link" 2>/dev/null)" ""
expect "uninstall: the Uninstall key is gone" "$(key_values)" ""
expect "uninstall: the data folder stays" "$(cat "$data_dir/player-file" 2>/dev/null)" best

# === Interactive installs: the runtime message ====================================================
# Clicks through the wizard (Next, I Agree, Next, Install, Finish) and answers any message box.
# interactive_install: sets $boxes to the boxes' texts, $status to the exit status.
boxes=
interactive_install() {
  boxes=
  wine "$setup" >/dev/null 2>&1 &
  local pid=$!
  local deadline=$((SECONDS + 120)) said
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    said=$(winctl step "Moodhurl $version Setup")
    if [ "${said%%$'\n'*}" = box ]; then
      boxes+="${said#box$'\n'}"$'\n'
    fi
    sleep 0.3
  done
  kill "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  boxes=${boxes%$'\n'}
}
while read -r case pv shown; do
  wine reg delete "$runtime_client" /f >/dev/null 2>&1
  [ "$pv" = - ] || wine reg add "$runtime_client" /v pv /d "$pv" /f >/dev/null 2>&1
  interactive_install
  if [ "$shown" = yes ]; then
    expect "interactive, $case: the game's runtime message" "$boxes" "$runtime_message"
  else
    expect "interactive, $case: no message" "$boxes" ""
  fi
  expect "interactive, $case: installed all the same, exit status 0" "$status $(installed_files)" "0 $want_files"
  run_wine 60 "$win_install_dir\\$uninstaller" /S
  wait_for 60 gone
done <<'EOF'
no-runtime - yes
runtime-uninstalled 0.0.0.0 yes
runtime-present 120.0.2210.91 no
EOF

finish
