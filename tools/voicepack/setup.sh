#!/usr/bin/env bash
# Installs the speech engines and voices the voice-pack generator uses. MBROLA voices and RHVoice
# live in Debian's contrib and non-free sections, which the system's sources may not list: this
# script reads them through a private apt configuration of its own and leaves the system's
# sources untouched.
set -euo pipefail

pkgs=(espeak-ng mbrola mbrola-in1 mbrola-in2 mbrola-us1 mbrola-us2 mbrola-us3 mbrola-en1
      rhvoice rhvoice-english libttspico-utils lame sox libsox-fmt-mp3 mpg123
      pocketsphinx pocketsphinx-en-us)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
dir=${MH_VOICEPACK_APT:-/var/tmp/moodhurl-voicepack-apt}
"${sudo[@]}" mkdir -p "$dir/lists/partial"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
"${sudo[@]}" tee "$dir/sources.list" >/dev/null <<LIST
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main contrib non-free
LIST
apt_opts=(-o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=-"
          -o "Dir::State::Lists=$dir/lists")
"${sudo[@]}" apt-get "${apt_opts[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${apt_opts[@]}" install -y -qq \
  --no-install-recommends "${missing[@]}"
