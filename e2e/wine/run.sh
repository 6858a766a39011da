#!/usr/bin/env bash
# The Windows build under Wine, in a virtual X display (Xvfb, no window manager):
#  - the asset server: 127.0.0.1:47613, the same bytes as the Linux build, another loopback port
#    when 47613 is taken;
#  - the data folder under Wine's AppData;
#  - no web view runtime: the empty window stays, the runtime message box shows, exit status 0;
#  - a stand-in runtime DLL (wine-tools/EmbeddedBrowserWebView.dll): the web view set-up, sizing,
#    move notices, focus and closing, and the failures after the runtime was found (exit 1).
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
              x86_64-w64-mingw32-objdump; do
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
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi

exe=$build_win/moodhurl.exe
tools=$build_win/wine-tools
serve=$build/asset-serve
out=$build_win/wine-checks
mkdir -p "$out"
rm -f "$out"/*

export WINEPREFIX=$build_win/wineprefix
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installers on first start.
export WINEDLLOVERRIDES="mscoree,mshtml="

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1${2:+: $2}"; }
# expect NAME ACTUAL WANTED
expect() {
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "got [$2], wanted [$3]"; fi
}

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
extra=$(tr ' ' '\n' <<<"$imports" | grep -vxE 'KERNEL32.DLL|USER32.DLL|ADVAPI32.DLL|OLE32.DLL|SHELL32.DLL|WS2_32.DLL|MSVCRT.DLL|' || true)
expect "imports system DLLs only ($imports)" "$extra" ""
# No resources: no icon of its own and no manifest (so no DPI-awareness declaration).
expect "no resources" "$(x86_64-w64-mingw32-objdump -h "$exe" | grep -c '\.rsrc')" 0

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
users_dir=$(ls -d "$WINEPREFIX"/drive_c/users/*/ 2>/dev/null | grep -v /Public/ | head -1)
roaming="${users_dir}AppData/Roaming"
win_user=$(basename "$users_dir")

runtime_key='HKCU\SOFTWARE\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
standin_dir="$WINEPREFIX/drive_c/standin"
register_runtime() {  # register_runtime VERSION_FOLDER
  wine reg add "$runtime_key" /v EBWebView /d "C:\\standin\\$1" /f >/dev/null 2>&1
}
unregister_runtime() { wine reg delete "$runtime_key" /f >/dev/null 2>&1; }

winctl() { wine "$tools/winctl.exe" "$@" 2>/dev/null | tr -d '\r'; }
windows_named() { xdotool search --name '^Moodhurl$' 2>/dev/null | wc -l; }
# wait_for SECONDS COMMAND...: polls until the command succeeds, for at most SECONDS (scaled).
wait_for() {
  local deadline=$((SECONDS + $1 * slow))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}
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
# Wine's main window: centred for an outer 1280 x 800 on the 1920 x 1080 screen.
wait_for 20 box_open
expect "window centred, outer 1280x800" \
  "$(winctl info | awk '/^MoodhurlWindow /{print $2}')" "outer=320,140,1280x800"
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
last_bounds() { grep '^put_Bounds ' "$log" | tail -1; }

rm -f "$log"
start_exe MH_STANDIN_LOG="$win_log"
if wait_for 20 logged "Navigate http://127.0.0.1:47613/index.html"; then
  pass "web view navigated to http://127.0.0.1:47613/index.html"
else
  fail "web view navigated to http://127.0.0.1:47613/index.html"
fi
while read -r want; do
  if logged "$want"; then pass "web view set-up: $want"; else fail "web view set-up: $want"; fi
done <<EOF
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
  "320,140 client=1280x800 sizable=1 maximizable=1"
expect "web view covers the client area before navigating" \
  "$(sed -n '/^Navigate /q;/^put_Bounds /p' "$log" | tail -1)" "put_Bounds 0 0 1280 800"
expect "no runtime message with a runtime" "$(windows_named)" 1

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

# Closed while the runtime is still starting: no message, exit status 0.
start_exe MH_STANDIN_LOG="$win_log" MH_STANDIN_FAIL=never
wait_for 20 eval '[ "$(windows_named)" -ge 1 ]'
winctl close >/dev/null
wait_exit 15
expect "closed while starting: exit status 0, no message" "$status $(windows_named)" "0 0"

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

unregister_runtime
rm -rf "$standin_dir"
finish
