#!/usr/bin/env bash
# check-package.sh: proves the Debian package from a clean clone of this repository's HEAD.
#  1. In a brand-new Debian 12 root: install the build packages (scripts/install-deps.sh), build, and
#     make the package with the README's command (cd build && cpack -G DEB).
#  2. In a second brand-new root with nothing but the base system: `apt install ./vorlan_<version>_amd64.deb`,
#     then `vorlan-cli demo-db`, `vorlan-cli print-act`, and `vorlan` on a virtual screen, whose login window
#     is saved as a screenshot.
# Needs root (debootstrap, chroot, mounts); slow, so it is no part of the tests. The roots are made as
# ../shared/tools/fresh-check.sh makes them (the same cached base tarball).
# Environment: OUT (default /var/tmp/vorlan-package-check) receives the package, its file list, the log
# and the screenshot; DEB=path skips step 1 and checks that package; DISPLAY_NUMBER (default 91) is the
# virtual screen's; KEEP=1 keeps the roots.
set -euo pipefail

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
out=${OUT:-/var/tmp/vorlan-package-check}
cache=${FRESH_CACHE:-/var/tmp/fresh-base.tar}
display=${DISPLAY_NUMBER:-91}
sources=/etc/apt/sources.list.d/debian.sources
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh: needs root" >&2; exit 2; }
mkdir -p "$out"
exec > >(tee "$out/check.log") 2>&1

roots=()
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for root in "${roots[@]}"; do
    for m in tmp/.X11-unix root/.ccache dev/pts dev sys proc; do umount -l "$root/$m" 2>/dev/null || true; done
    [ -n "${KEEP:-}" ] || rm -rf "$root"
  done
}
trap cleanup EXIT

# A brand-new minimal Debian 12 root (its path in $root), with the host's mirror and name service.
new_root() {
  local mirror
  mirror=$(awk '/^URIs:/{print $2; exit}' "$sources" 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list)
  if [ ! -s "$cache" ]; then
    command -v debootstrap >/dev/null || apt-get install -y debootstrap >/dev/null
    local base
    base=$(mktemp -d /var/tmp/fresh-base.XXXXXX)
    debootstrap --variant=minbase bookworm "$base" "$mirror" >/var/tmp/fresh-debootstrap.log 2>&1
    tar -C "$base" -cf "$cache" . && rm -rf "$base"
  fi
  root=$(mktemp -d /var/tmp/vorlan-package-root.XXXXXX)
  roots+=("$root")
  tar -C "$root" -xf "$cache"
  [ -f "$sources" ] && cp "$sources" "$root/etc/apt/sources.list.d/" && rm -f "$root/etc/apt/sources.list"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  mount -t proc proc "$root/proc"
  mount --bind /sys "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
}

in_root() { # ROOT COMMAND [ENV=VALUE ...]
  local root=$1 cmd=$2
  shift 2
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@" /bin/bash -c "$cmd"
}

step() { echo; echo "=== $*"; }

deb=${DEB:-}
if [ -z "$deb" ]; then
  step "1. build the package in a brand-new root from a clean clone of HEAD ($(git -C "$repo" rev-parse --short HEAD))"
  new_root
  build_root=$root
  git clone -q "$repo" "$build_root/root/project"
  # The host's compiler cache, when there is one, spares the compiler most of the work.
  ccache_env=()
  if [ -d "${CCACHE_DIR:-$HOME/.cache/ccache}" ]; then
    mkdir -p "$build_root/root/.ccache"
    mount --bind "${CCACHE_DIR:-$HOME/.cache/ccache}" "$build_root/root/.ccache"
    ccache_env=(CCACHE_DIR=/root/.ccache CCACHE_BASEDIR=/root/project CCACHE_NOHASHDIR=1)
  fi
  start=$(date +%s)
  in_root "$build_root" "cd /root/project && apt-get update -qq && bash scripts/install-deps.sh &&
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAN_BUILD_TESTS=OFF -DVORLAN_BUILD_BENCH=OFF >/dev/null &&
    cmake --build build -j \$(nproc) >/root/build.log 2>&1 || { tail -40 /root/build.log; exit 1; }
    cd build && cpack -G DEB" "${ccache_env[@]}"
  echo "built in $(( $(date +%s) - start )) s"
  deb=$(ls "$build_root"/root/project/build/vorlan_*_amd64.deb)
  cp "$deb" "$out/"
  deb="$out/$(basename "$deb")"
fi

step "the package: $(basename "$deb")"
echo "size: $(stat -c %s "$deb") bytes ($(du -h "$deb" | cut -f1))"
dpkg-deb -f "$deb" Package Version Architecture Depends Installed-Size
dpkg -c "$deb" | tee "$out/file-list.txt"

step "2. apt install ./$(basename "$deb") in a brand-new root with nothing else"
new_root
run_root=$root
cp "$deb" "$run_root/tmp/"
in_root "$run_root" "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/$(basename "$deb") >/tmp/apt.log 2>&1 || { tail -30 /tmp/apt.log; exit 1; }
  grep -E '^(Setting up|Unpacking) vorlan' /tmp/apt.log; echo \"packages installed: \$(dpkg -l | grep -c '^ii')\""

step "vorlan-cli demo-db"
in_root "$run_root" "command -v vorlan vorlan-cli && vorlan-cli --version && vorlan-cli demo-db /root/demo.fdb --acts 500 --months 2"
step "vorlan-cli upgrade-db (a new database needs nothing)"
in_root "$run_root" "vorlan-cli upgrade-db /root/demo.fdb"
step "vorlan-cli print-act"
in_root "$run_root" "vorlan-cli print-act --db /root/demo.fdb --ind 1 --out /root/act.pdf && ls -l /root/act.pdf && head -c 8 /root/act.pdf | od -c | head -1"
cp "$run_root/root/act.pdf" "$out/act.pdf"

step "the desktop entry, icon and units"
in_root "$run_root" "cat /usr/share/applications/vorlan.desktop; ls -l /usr/share/icons/hicolor/*/apps/vorlan.*; ls -l /usr/lib/systemd/system/vorlan-gps-check.*"

step "vorlan on the virtual screen :$display"
rm -f "/tmp/.X11-unix/X$display"
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 2
mkdir -p "$run_root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$run_root/tmp/.X11-unix"
mkdir -p "$run_root/root/.config/vorlan"
printf '[Connection]\nLocalPath=/root/demo.fdb\n' >"$run_root/root/.config/vorlan/config.ini"
in_root "$run_root" "vorlan >/tmp/vorlan.log 2>&1 & echo \$! >/tmp/vorlan.pid" DISPLAY=":$display"
shown=""
for _ in $(seq 1 30); do
  sleep 1
  if DISPLAY=":$display" xwininfo -root -tree 2>/dev/null | grep -q '"Пользователь"\|vorlan'; then shown=1; break; fi
done
sleep 2
DISPLAY=":$display" xwininfo -root -tree | grep -E '^\s+0x[0-9a-f]+ "' | head -5 || true
DISPLAY=":$display" /usr/bin/import -window root "$out/login.png"
kill "$(cat "$run_root/tmp/vorlan.pid")" 2>/dev/null || true
echo "program output:"; cat "$run_root/tmp/vorlan.log" || true
[ -n "$shown" ] || { echo "check-package.sh: the login window did not show" >&2; exit 1; }
step "done: screenshot $out/login.png, file list $out/file-list.txt, log $out/check.log"
