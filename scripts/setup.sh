#!/usr/bin/env bash
# Installs every Debian package that building and testing need, and lets this machine run the
# 32-bit Windows programs; quick when all is in place. Runs as root (or through sudo).
set -euo pipefail
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

# The 32-bit build is the one we ship, and its tests run it: Wine starts a 32-bit Windows
# program through its 32-bit loader, which runs here under qemu's user-mode emulation.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
packages=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev libpugixml-dev libssl-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 xvfb x11-utils imagemagick wixl msitools osslsigncode openssl python3 locales
  qemu-user libc6:i386 wine32:i386 wine32-preloader:i386
  dpkg-dev patch meson pkg-config libglib2.0-dev
  g++-multilib  # g++ -m32: the native 32-bit figure of bench/sha256_bench.sh
  chromium chromium-driver  # the fleet report's page, opened and driven in a real browser
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian's qemu-i386 gives all threads of a process one GDT, so the TLS descriptor a new thread
# sets replaces the one of the thread that created it. Wine keeps each thread's TEB there: the
# next signal an older thread handles (the completion of an asynchronous device request such as
# GetDriveTypeW's) then runs on the other thread's TEB, and qemu loses the process ("qemu:
# uncaught target signal 11"). So the tests run a qemu-i386 built from Debian's source of the
# same release with qemu/per-thread-gdt.patch, which gives each thread a table of its own as
# Linux does. It is built once per qemu-user version and patch, in about two minutes.
patch_file="$(cd "$(dirname "$0")" && pwd)/qemu/per-thread-gdt.patch"
qemu_key="$(dpkg-query -W -f='${Version}' qemu-user | tr -c 'A-Za-z0-9.\n' _)-$(sha256sum "$patch_file" | cut -c1-12)"
qemu=/usr/local/lib/korvel-tests/qemu-i386-$qemu_key
# The source lines are this machine's own package sources, its binary lines read as source lines,
# so the repository names no host: one-line files (deb -> deb-src) and deb822 files (Types).
write_source_lines() {
  local dir=$1 f
  mkdir -p "$dir/sources.list.d"
  : > "$dir/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$dir/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/I' "$f" > "$dir/sources.list.d/$(basename "$f")"
  done
}
build_qemu() {
  local src status=0
  src=$(mktemp -d)
  (
    # Each step only after the one before it succeeded (errexit does not apply left of "||").
    # A source that offers no source packages only fails its own index; the others still count.
    mkdir -p "$src/lists/partial" && write_source_lines "$src" &&
      apt_src=(-o Dir::Etc::sourcelist="$src/sources.list" -o Dir::Etc::sourceparts="$src/sources.list.d"
        -o Dir::State::Lists="$src/lists" -o APT::Sandbox::User=root) &&
      { apt-get "${apt_src[@]}" update -qq || true; } &&
      cd "$src" && apt-get "${apt_src[@]}" source -qq qemu >/dev/null 2>&1 &&
      cd "$src"/qemu-*/ && patch -p1 -s < "$patch_file" &&
      mkdir build && cd build &&
      ../configure --target-list=i386-linux-user --disable-system --disable-tools --disable-docs \
        --disable-werror --disable-capstone --disable-plugins --disable-fdt --disable-slirp >/dev/null &&
      ninja qemu-i386 >/dev/null &&
      $SUDO install -D -m 755 qemu-i386 "$qemu"
  ) || status=1
  rm -rf "$src"
  return "$status"
}
if [ ! -x "$qemu" ]; then
  echo "setup: building qemu-i386 with $(basename "$patch_file")"
  build_qemu || echo "setup: WARNING: could not build the patched qemu-i386; the 32-bit tests use Debian's and may lose processes" >&2
fi
[ -x "$qemu" ] || qemu=/usr/bin/qemu-i386

# The kernel forgets binfmt_misc registrations at every restart, so register qemu-i386 each run
# (again when it names another emulator).
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  $SUDO mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
fi
if [ -e "$binfmt/qemu-i386" ] && ! grep -qx "interpreter $qemu" "$binfmt/qemu-i386"; then
  echo -1 | $SUDO tee "$binfmt/qemu-i386" >/dev/null || true
fi
if [ -e "$binfmt/register" ] && [ ! -e "$binfmt/qemu-i386" ]; then
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$qemu"':' \
    | $SUDO tee "$binfmt/register" >/dev/null || true
fi
