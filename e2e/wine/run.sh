#!/usr/bin/env bash
# The Windows build under Wine, in a virtual X display (Xvfb, no window manager):
#  - the executable's resources read back by icoutils and xmllint: every icon size, the version
#    strings, the manifest (DPI awareness, Common Controls 6, supported OS, code page, level);
#  - the asset server: 127.0.0.1:47613, the same bytes as the Linux build, another loopback port
#    when 47613 is taken;
#  - the data folder under Wine's AppData;
#  - no web view runtime: the empty window stays, the runtime message box shows, exit status 0;
#  - a stand-in runtime DLL (wine-tools/EmbeddedBrowserWebView.dll): the web view set-up, sizing,
#    move notices, focus and closing, the window shown once the page starts to arrive (and after
#    a moment without it), the navigation and new-window guards, and the failures after
#    the runtime was found (exit 1); the window class's icons, a move to a monitor of another
#    scale (WM_DPICHANGED), and the window at 144 DPI: 1920 x 1200 physical pixels, a page of
#    1280 x 800 CSS pixels; at 192 DPI, reduced to the screen it would not fit.
#   e2e/wine/run.sh BUILD BUILD_WIN
# Prints "N passed, M failed" last; exits non-zero on any failure.
set -uo pipefail

build=$(realpath "${1:-build}")
build_win=$(realpath "${2:-build-win}")
here=$(cd "$(dirname "$0")" && pwd)

# Every wait below is scaled by the one factor of e2e/lib/machine.sh (MH_SLOW chooses), worked
# out once, before the run under Xvfb.
MH_SLOW=${MH_SLOW:-$(sh "$here/../lib/machine.sh" slow)}
export MH_SLOW
slow=$MH_SLOW

if [ -z "${MH_WINE_INNER:-}" ]; then
  for tool in wine wineboot wineserver xvfb-run xdotool xwininfo import curl ss \
              x86_64-w64-mingw32-objdump wrestool icotool xmllint strings od; do
    command -v "$tool" >/dev/null || { echo "wine checks: $tool is missing (make deps-test)"; exit 1; }
  done
  # A network namespace of its own where one can be made: port 47613, which these checks take and
  # hold, is then theirs whatever else runs on the machine (another copy of the game, another
  # clone's tests).
  netns=()
  userns=()
  [ "$(id -u)" -ne 0 ] && userns=(-r)
  if unshare "${userns[@]}" -n sh -c 'ip link set lo up' 2>/dev/null; then
    # shellcheck disable=SC2016 # for the inner sh
    netns=(unshare "${userns[@]}" -n sh -c 'ip link set lo up && exec "$@"' sh)
  else
    echo "note: no network namespace available; port 47613 may be taken by others"
  fi
  # One run at a time per prefix.
  mkdir -p "$build_win"
  exec flock "$build_win/.wine.lock" "${netns[@]}" env MH_WINE_INNER=1 \
    xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" "$0" "$@"
fi

exe=$build_win/moodhurl.exe
tools=$build_win/wine-tools
serve=$build/asset-serve
out=$build_win/wine-checks
mkdir -p "$out"
rm -f "$out"/*

export WINEPREFIX=$build_win/wineprefix
. "$here/lib.sh"

finish() {
  # Let the prefix's processes end with this display, so the next run starts afresh.
  wineserver -w 2>/dev/null
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

for f in "$exe" "$tools/EmbeddedBrowserWebView.dll" "$tools/winctl.exe" "$serve"; do
  if [ ! -f "$f" ]; then
    fail "build output present" "$f is missing (make build windows)"
    finish
  fi
done

# --- The executable itself: nothing beside it but Windows ------------------------------------------
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/{print toupper($3)}' | sort | tr '\n' ' ' | sed 's/ $//')
extra=$(tr ' ' '\n' <<<"$imports" | grep -vxE 'KERNEL32.DLL|USER32.DLL|GDI32.DLL|ADVAPI32.DLL|OLE32.DLL|SHELL32.DLL|WS2_32.DLL|MSVCRT.DLL|' || true)
expect "imports system DLLs only ($imports)" "$extra" ""

# --- Its resources, read back by icoutils and libxml2 (not by the build's own windres) ------------
version=$(sed -n 's/^project(moodhurl VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
expect "a resource section" "$(x86_64-w64-mingw32-objdump -h "$exe" | grep -c '\.rsrc')" 1
wrestool -x -t 14 "$exe" > "$out/moodhurl.ico" 2>/dev/null
expect "icon sizes, all 32-bit" \
  "$(icotool -l "$out/moodhurl.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32.*/\1x\2/p' | paste -sd' ')" \
  "16x16 20x20 24x24 32x32 40x40 48x48 64x64 256x256"
# The string table as key and value lines, then the fixed part's file and product versions.
wrestool -x --raw -t 16 "$exe" > "$out/version.bin" 2>/dev/null
version_value() { strings -e l "$out/version.bin" | awk -v k="$1" 'p {print; exit} $0 == k {p = 1}'; }
for row in "FileVersion=$version" "ProductVersion=$version" ProductName=Moodhurl \
           OriginalFilename=moodhurl.exe "CompanyName=The Moodhurl developers" \
           "LegalCopyright=Copyright (c) 2026 The Moodhurl developers. MIT licence."; do
  expect "version information: ${row%%=*}" "$(version_value "${row%%=*}")" "${row#*=}"
done
IFS=. read -r v_major v_minor v_patch <<<"$version"
fixed=$(od -An -v -tx4 -w4 "$out/version.bin" | tr -d ' ' | grep -A5 -x feef04bd | sed -n '3,6p' | paste -sd' ')
expect "version information: fixed file and product version $version.0" "$fixed" \
  "$(printf '%08x %08x %08x %08x' $(((v_major << 16) | v_minor)) $((v_patch << 16)) $(((v_major << 16) | v_minor)) $((v_patch << 16)))"
wrestool -x --raw -t 24 -n 1 "$exe" > "$out/manifest.xml" 2>/dev/null
if xmllint --noout "$out/manifest.xml" 2>"$out/manifest.err"; then pass "manifest parses as XML"; else fail "manifest parses as XML" "$(head -3 "$out/manifest.err")"; fi
mx() { xmllint --xpath "$1" "$out/manifest.xml" 2>/dev/null; }
el() { echo "//*[local-name()='$1']"; }
expect "manifest: DPI awareness" "$(mx "string($(el dpiAwareness))") / $(mx "string($(el dpiAware))")" \
  "PerMonitorV2, PerMonitor / true/pm"
expect "manifest: Common Controls 6" \
  "$(mx "string($(el dependentAssembly)/*[local-name()='assemblyIdentity'][@name='Microsoft.Windows.Common-Controls']/@version)")" \
  "6.0.0.0"
expect "manifest: supported OS Windows 10 and 11" \
  "$(mx "$(el supportedOS)/@Id" | tr ' ' '\n' | grep . | paste -sd' ')" 'Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'
expect "manifest: UTF-8 code page, runs as invoker" \
  "$(mx "string($(el activeCodePage))") $(mx "string($(el requestedExecutionLevel)/@level)")" "UTF-8 asInvoker"

# --- The prefix: made once, reused -------------------------------------------------------------
wineserver -k 2>/dev/null  # a session left by an interrupted run
if [ ! -f "$WINEPREFIX/.moodhurl-ready" ]; then
  echo "wine checks: creating $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # Wine draws window frames itself (there is no window manager): outer sizes are real.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.moodhurl-ready"
fi
# 96 DPI, also after a run interrupted at 144.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
wineserver -w
users_dir=$(ls -d "$WINEPREFIX"/drive_c/users/*/ 2>/dev/null | grep -v /Public/ | head -1)
roaming="${users_dir}AppData/Roaming"
win_user=$(basename "$users_dir")

runtime_key='HKCU\SOFTWARE\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
standin_dir="$WINEPREFIX/drive_c/standin"
register_runtime() {  # register_runtime VERSION_FOLDER
  wine reg add "$runtime_key" /v EBWebView /d "C:\\standin\\$1" /f >/dev/null 2>&1
}
unregister_runtime() { wine reg delete "$runtime_key" /f >/dev/null 2>&1; }

windows_named() { xdotool search --name '^Moodhurl$' 2>/dev/null | wc -l; }
listening() { ss -Hltn "sport = :$1" | grep -q .; }
# Loopback ports the prefix's wineserver (which holds Wine's sockets) listens on.
wine_ports() { ss -Hltnp | grep wineserver | awk '{print $4}' | sort; }
box_open() { [ -n "$(winctl box-text)" ]; }
# The exe's process: started in the background, ended only by itself or by its own id.
exe_pid=
start_exe() { env "$@" wine "$exe" >/dev/null 2>&1 & exe_pid=$!; }
# wait_exit SECONDS: sets $status to the exe's exit status, or "timeout" (the exe is then
# stopped).
status=
exe_gone() { ! kill -0 "$exe_pid" 2>/dev/null; }
wait_exit() {
  if wait_for "$1" exe_gone; then
    wait "$exe_pid"
    status=$?
  else
    kill "$exe_pid" 2>/dev/null
    wait "$exe_pid" 2>/dev/null
    status=timeout
  fi
}
# fetch URL NAME: saves the body as $out/NAME and prints "status content-type".
fetch() { curl -s --max-time 5 -o "$out/$2" -w '%{http_code} %{content_type}' "$1"; }
# Requests on 127.0.0.1:47613 whose answers must match the Linux build's to the byte: a path, then
# curl options, separated by tabs.
rows=(
  '/'
  '/three.min.js'
  '/no-such-file.txt'
  $'/three.min.js\t-H\tRange: bytes=0-99'
  $'/three.min.js\t-H\tRange: bytes=-10'
  $'/three.min.js\t-H\tRange: bytes=600000-999999999'
  $'/three.min.js\t-H\tRange: bytes=9999999-'
  $'/three.min.js\t-H\tRange: bytes=0-1,5-6'
  $'/three.min.js\t-H\tRange: bytes=5-2'
  $'/three.min.js\t-H\tRange: bytes=0-99\t-H\tIf-Range: "x"'
  $'/\t-H\tRange: bytes=0-9'
  $'/no-such-file.txt\t-H\tRange: bytes=0-3'
  $'/index.html\t-H\tRange: bytes=0-3'
  $'/three.min.js\t-I\t-H\tRange: bytes=0-99'
  $'/three.min.js\t--request-target\thttp://127.0.0.1:47613/three.min.js'
  $'/three.min.js\t--request-target\thttp://example.com:47613/three.min.js'
)
# fetch_row ROW NAME: saves the body as $out/NAME and prints the status line and the headers that
# describe the body, one line.
fetch_row() {
  local -a a
  IFS=$'\t' read -r -a a <<<"$1"
  curl -s --max-time 5 -o "$out/$2" -D "$out/$2.headers" "${a[@]:1}" "http://127.0.0.1:47613${a[0]}"
  tr -d '\r' <"$out/$2.headers" |
    grep -iE '^(HTTP/|content-(type|length|range):|accept-ranges:|location:)' |
    tr 'A-Z' 'a-z' | sort | paste -sd' '
}

runtime_message='Moodhurl needs the Microsoft Edge WebView2 Runtime.

It is built into Windows 10 and 11. If it is missing, install it free from Microsoft (search "WebView2 Runtime") and try again.'

# Checks the runtime message box in front of the empty window, takes a screenshot, dismisses the
# box with Enter and checks the exit status 0.   expect_runtime_message LABEL
expect_runtime_message() {
  local label=$1
  if ! wait_for 20 box_open; then
    fail "$label: runtime message box shown"
    wait_exit 1
    return
  fi
  expect "$label: runtime message text" "$(winctl box-text)" "$runtime_message"
  local info
  info=$(winctl info)
  # The main window stays on screen (empty) behind the box.
  expect "$label: empty window stays shown" "$(grep -c '^MoodhurlWindow ' <<<"$info")" 1
  import -window root "$out/$label.png"
  local box
  box=$(xdotool search --name '^Moodhurl$' | while read -r w; do
          [ "$(xwininfo -id "$w" | awk '/Width:/{print $2}')" -lt 1000 ] && echo "$w"; done | head -1)
  xdotool windowfocus "$box" 2>/dev/null
  sleep 0.3
  xdotool key Return
  wait_exit 15
  expect "$label: exit status after OK" "$status" 0
}

# === No runtime: server, data folder, message box =============================================
unregister_runtime
rm -rf "$standin_dir" "$roaming/Moodhurl"
if listening 47613; then
  fail "port 47613 free before the run" "something else listens on it"
  finish
fi

start_exe
if wait_for 20 listening 47613; then
  pass "binds 47613"
  expect "listens on 127.0.0.1 only" "$(ss -Hltn 'sport = :47613' | awk '{print $4}')" "127.0.0.1:47613"
  for i in "${!rows[@]}"; do
    fetch_row "${rows[$i]}" "exe-$i" > "$out/exe-$i.head"
  done
else
  fail "binds 47613"
fi
# Wine's main window: centred for an outer 1280 x 800 on the 2560 x 1600 screen (large enough
# for the window at 144 DPI below).
wait_for 20 box_open
expect "window centred, outer 1280x800" \
  "$(winctl info | awk '/^MoodhurlWindow /{print $2}')" "outer=640,400,1280x800"
if [ -d "$roaming/Moodhurl" ]; then pass "data folder under AppData"; else fail "data folder under AppData" "$roaming/Moodhurl missing"; fi
expect_runtime_message no-runtime

# The same bytes as the Linux build's server (which now takes 47613 for the next check).
"$serve" --port 47613 > "$out/serve.url" 2>/dev/null &
serve_pid=$!
wait_for 10 listening 47613
for i in "${!rows[@]}"; do
  head=$(fetch_row "${rows[$i]}" "linux-$i")
  label=${rows[$i]//$'\t'/ }
  if [ -f "$out/exe-$i.head" ] && [ "$(cat "$out/exe-$i.head")" = "$head" ] &&
     cmp -s "$out/exe-$i" "$out/linux-$i"; then
    pass "same response as the Linux build: $label ($head)"
  else
    fail "same response as the Linux build: $label" "exe [$(cat "$out/exe-$i.head" 2>/dev/null)] linux [$head]"
  fi
done

# === Port 47613 taken: another loopback port ====================================================
before=$(wine_ports)
start_exe
port_appeared() { [ "$(comm -13 <(echo "$before") <(wine_ports) | wc -l)" -ge 1 ]; }
if wait_for 20 port_appeared; then
  addr=$(comm -13 <(echo "$before") <(wine_ports) | head -1)
  if [[ "$addr" == 127.0.0.1:* && "$addr" != 127.0.0.1:47613 ]]; then
    pass "port taken: serves on $addr"
  else
    fail "port taken: serves on another loopback port" "$addr"
  fi
  fetch "http://$addr/" fallback >/dev/null
  if cmp -s "$out/fallback" "$out/linux-0"; then pass "port taken: same page"; else fail "port taken: same page"; fi
else
  fail "port taken: serves on another loopback port" "no new listening socket"
fi
expect_runtime_message port-taken
kill "$serve_pid" 2>/dev/null
wait "$serve_pid" 2>/dev/null

# === Registered, but no DLL at the registered place =============================================
register_runtime 9.9.9.9
start_exe
expect_runtime_message no-dll

# === The stand-in runtime ======================================================================
mkdir -p "$standin_dir/1.2.3.4/EBWebView/x64"
cp "$tools/EmbeddedBrowserWebView.dll" "$standin_dir/1.2.3.4/EBWebView/x64/"
register_runtime 1.2.3.4
log="$out/standin.log"
win_log='Z:'$(tr / '\\' <<<"$log")
logged() { grep -qxF -- "$1" "$log" 2>/dev/null; }
shown() { winctl info | grep -q '^MoodhurlWindow '; }
last_bounds() { grep '^put_Bounds ' "$log" | tail -1; }

rm -f "$log"
start_exe MH_STANDIN_LOG="$win_log"
if wait_for 20 logged "Navigate http://127.0.0.1:47613/index.html"; then
  pass "web view navigated to http://127.0.0.1:47613/index.html"
else
  fail "web view navigated to http://127.0.0.1:47613/index.html"
fi
# Shown once the page starts to arrive, not before: no empty window while the web view starts.
if wait_for 20 logged "ContentLoading: window visible before=0"; then
  pass "window hidden until the page starts to arrive"
else
  fail "window hidden until the page starts to arrive" "$(grep '^ContentLoading' "$log")"
fi
if wait_for 5 shown; then pass "window shown once the page starts to arrive"; else fail "window shown once the page starts to arrive"; fi
while read -r want; do
  if logged "$want"; then pass "web view set-up: $want"; else fail "web view set-up: $want"; fi
done <<EOF
add_ContentLoading: handler QueryInterface ok
CreateWebViewEnvironmentWithOptionsInternal check=1 kind=0 options=null data=C:\\users\\$win_user\\AppData\\Roaming\\Moodhurl
apartment sta
handler QueryInterface ok
CreateCoreWebView2Controller parent="Moodhurl" toplevel=1
put_AreDevToolsEnabled 0
put_AreDefaultContextMenusEnabled 0
MoveFocus 0
EOF
# Grown from the centred place, keeping its top-left corner, to a 1280 x 800 client area.
info=$(winctl info)
expect "window: client 1280x800 from the centred top-left, resizable, maximisable" \
  "$(awk '/^MoodhurlWindow /{split($2, o, /[=,]/); print o[2] "," o[3], $3, $4, $5}' <<<"$info")" \
  "640,400 client=1280x800 sizable=1 maximizable=1"
expect "web view covers the client area before navigating" \
  "$(sed -n '/^Navigate /q;/^put_Bounds /p' "$log" | tail -1)" "put_Bounds 0 0 1280 800"
expect "no runtime message with a runtime" "$(windows_named)" 1
expect "the page's viewport: 1280x800 CSS pixels at 96 DPI" \
  "$(sed -n '/^Navigate /q;/^viewport /p' "$log" | tail -1)" "viewport 1280x800 dpi=96"
expect "window class icons: the exe's own icon at the system's sizes" \
  "$(grep '^icon ' "$log")" "icon big=32x32 from=moodhurl.exe#1 small=16x16 from=moodhurl.exe#1"

# Size changes, moves and activation, as the system delivers them.
winctl size 1000 700 >/dev/null
client=$(winctl info | awk '/^MoodhurlWindow /{sub("client=", "", $3); print $3}')
expect "resized: web view follows" "$(last_bounds)" "put_Bounds 0 0 ${client%x*} ${client#*x}"
moves=$(grep -c '^NotifyParentWindowPositionChanged$' "$log")
winctl move 100 50 >/dev/null
expect "moved: web view told" "$(grep -c '^NotifyParentWindowPositionChanged$' "$log")" "$((moves + 1))"
winctl maximize >/dev/null
expect "maximised: web view covers the screen's work area" "$(last_bounds)" \
  "put_Bounds 0 0 $(winctl info | awk '/^MoodhurlWindow /{sub("client=", "", $3); sub("x", " ", $3); print $3}')"
winctl restore >/dev/null
expect "restored: web view follows" "$(last_bounds)" "put_Bounds 0 0 ${client%x*} ${client#*x}"
focuses=$(grep -c '^MoveFocus 0$' "$log")
winctl reactivate >/dev/null
expect "activated again: focus moved into the web view" "$(grep -c '^MoveFocus 0$' "$log")" "$((focuses + 1))"
winctl close >/dev/null
wait_exit 15
expect "closed: exit status 0" "$status" 0
expect "closed: web view closed" "$(grep -c '^Close$' "$log")" 1
if grep -q '^slot ' "$log"; then fail "no call lands in an unused slot" "$(grep '^slot ' "$log" | head -3)"; else pass "no call lands in an unused slot"; fi
cp "$log" "$out/standin-ok.log"

# A page that never starts to arrive: the window is shown all the same, soon after.
rm -f "$log"
start_exe MH_STANDIN_LOG="$win_log" MH_STANDIN_CONTENT=never
wait_for 20 logged "Navigate http://127.0.0.1:47613/index.html"
if wait_for 10 shown; then
  pass "no page arriving: the window is shown all the same"
else
  fail "no page arriving: the window is shown all the same"
fi
expect "no page arriving: the stand-in reported none" "$(grep -c '^ContentLoading' "$log")" 0
winctl close >/dev/null
wait_exit 15
expect "no page arriving: closed, exit status 0" "$status" 0

# Closed while the runtime is still starting: no message, exit status 0.
start_exe MH_STANDIN_LOG="$win_log" MH_STANDIN_FAIL=never
wait_for 20 eval '[ "$(windows_named)" -ge 1 ]'
winctl close >/dev/null
wait_exit 15
expect "closed while starting: exit status 0, no message" "$status $(windows_named)" "0 0"

# The web view kept on the game: the guards are registered, the drop switch stays on, and each
# navigation the stand-in reports (the host's own first, then as if the page or one of its frames
# had started it) is cancelled unless it stays on http://127.0.0.1:47613; new windows are refused.
rm -f "$log"
game=http://127.0.0.1:47613
start_exe MH_STANDIN_LOG="$win_log" \
  MH_STANDIN_NAVIGATE="file:///C:/users/$win_user/Pictures/photo.png http://example.com/ $game/?again http://127.0.0.1:47614/ https://127.0.0.1:47613/ http://localhost:47613/ http://127.0.0.1:47613@example.com/ data:text/html,hi about:blank" \
  MH_STANDIN_POPUP="http://example.com/ $game/"
if wait_for 20 logged "NewWindowRequested $game/ handled=1"; then
  pass "guards: the stand-in's reports were answered"
else
  fail "guards: the stand-in's reports were answered" "$(tail -3 "$log" 2>/dev/null | paste -sd'|')"
fi
while read -r want; do
  if logged "$want"; then pass "guards: $want"; else fail "guards: $want"; fi
done <<EOF
add_NavigationStarting: handler QueryInterface ok
add_FrameNavigationStarting: handler QueryInterface ok
add_NewWindowRequested: handler QueryInterface ok
controller QueryInterface ICoreWebView2Controller4
put_AllowExternalDrop 1
NavigationStarting $game/index.html cancel=0
NavigationStarting $game/?again cancel=0
FrameNavigationStarting $game/?again cancel=0
NavigationStarting file:///C:/users/$win_user/Pictures/photo.png cancel=1
FrameNavigationStarting file:///C:/users/$win_user/Pictures/photo.png cancel=1
NavigationStarting http://example.com/ cancel=1
FrameNavigationStarting http://example.com/ cancel=1
NavigationStarting http://127.0.0.1:47614/ cancel=1
NavigationStarting https://127.0.0.1:47613/ cancel=1
NavigationStarting http://localhost:47613/ cancel=1
NavigationStarting http://127.0.0.1:47613@example.com/ cancel=1
NavigationStarting data:text/html,hi cancel=1
NavigationStarting about:blank cancel=1
NewWindowRequested http://example.com/ handled=1
EOF
expect "guards: the window stays open" "$(windows_named)" 1
if grep -q '^slot ' "$log"; then fail "guards: no call lands in an unused slot" "$(grep '^slot ' "$log" | head -3)"; else pass "guards: no call lands in an unused slot"; fi
winctl close >/dev/null
wait_exit 15
expect "guards: closed, exit status 0" "$status" 0

# Failures of the runtime: before its environment exists, the runtime message; after, the window
# goes and the process ends with status 1, without a message.
while read -r step outcome; do
  rm -f "$log"
  start_exe MH_STANDIN_LOG="$win_log" MH_STANDIN_FAIL="$step"
  if [ "$outcome" = message ]; then
    expect_runtime_message "fails-$step"
  else
    saw_box=0
    deadline=$((SECONDS + 20 * slow))
    while [ "$SECONDS" -lt "$deadline" ] && ! exe_gone; do
      [ "$(windows_named)" -gt 1 ] && saw_box=1
      sleep 0.2
    done
    wait_exit 1
    expect "$step fails: exit status 1, no message" "$status $saw_box" "1 0"
  fi
done <<'EOF'
entry message
environment message
controller exit
webview exit
settings exit
EOF

# Moved to a monitor of another scale: the system's suggested rectangle is taken as it is, and the
# web view covers the new client area.
rm -f "$log"
start_exe MH_STANDIN_LOG="$win_log" MH_STANDIN_DPI_CHANGE="144 100 60 1930 1238"
if wait_for 20 logged "sending WM_DPICHANGED 144"; then
  wait_for 5 eval '[ "$(winctl info | awk '"'"'/^MoodhurlWindow /{print $2}'"'"')" = outer=100,60,1930x1238 ]'
  info=$(winctl info)
  expect "DPI change: the suggested rectangle" "$(awk '/^MoodhurlWindow /{print $2}' <<<"$info")" "outer=100,60,1930x1238"
  expect "DPI change: web view follows the client area" "$(last_bounds)" \
    "put_Bounds 0 0 $(awk '/^MoodhurlWindow /{sub("client=", "", $3); sub("x", " ", $3); print $3}' <<<"$info")"
  expect "DPI change: the window's icons drawn for 144 DPI" "$(grep '^window icon ' "$log")" \
    "window icon big=48x48 from=moodhurl.exe#1 small=24x24 from=moodhurl.exe#1"
else
  fail "DPI change: the suggested rectangle" "the stand-in sent no WM_DPICHANGED"
fi
winctl close >/dev/null
wait_exit 15

# === 144 DPI (150 %): the same window in device-independent pixels =============================
# Wine reads the screen's DPI from the prefix's LogPixels when its server starts.
set_dpi() {
  wineserver -w
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w
}
set_dpi 144
rm -f "$log"
start_exe MH_STANDIN_LOG="$win_log"
if wait_for 30 logged "Navigate http://127.0.0.1:47613/index.html" && wait_for 5 shown; then
  info=$(winctl info)
  expect "144 DPI: client 1920x1200 physical pixels" \
    "$(awk '/^MoodhurlWindow /{print $3}' <<<"$info")" "client=1920x1200"
  expect "144 DPI: web view covers it" "$(sed -n '/^Navigate /q;/^put_Bounds /p' "$log" | tail -1)" \
    "put_Bounds 0 0 1920 1200"
  expect "144 DPI: the page still sees 1280x800 CSS pixels" \
    "$(sed -n '/^Navigate /q;/^viewport /p' "$log" | tail -1)" "viewport 1280x800 dpi=144"
  expect "144 DPI: icons drawn at the larger system sizes" \
    "$(grep '^icon ' "$log")" "icon big=48x48 from=moodhurl.exe#1 small=24x24 from=moodhurl.exe#1"
else
  fail "144 DPI: web view navigated"
fi
winctl close >/dev/null
wait_exit 15
expect "144 DPI: closed, exit status 0" "$status" 0

# === 192 DPI (200 %): 2560 x 1600 physical pixels do not fit with the frame on the 2560 x 1600
# screen: the window is reduced to the screen's work area, the web view covers what is left.
set_dpi 192
rm -f "$log"
start_exe MH_STANDIN_LOG="$win_log"
if wait_for 30 logged "Navigate http://127.0.0.1:47613/index.html" && wait_for 5 shown; then
  info=$(winctl info)
  expect "192 DPI: the window fits the screen" "$(awk '/^MoodhurlWindow /{print $2}' <<<"$info")" \
    "outer=0,0,2560x1600"
  expect "192 DPI: web view covers the client area" \
    "$(sed -n '/^Navigate /q;/^put_Bounds /p' "$log" | tail -1)" \
    "put_Bounds 0 0 $(awk '/^MoodhurlWindow /{sub("client=", "", $3); sub("x", " ", $3); print $3}' <<<"$info")"
else
  fail "192 DPI: web view navigated"
fi
winctl close >/dev/null
wait_exit 15
set_dpi 96

unregister_runtime
rm -rf "$standin_dir"
finish
