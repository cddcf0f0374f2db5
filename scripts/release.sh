#!/usr/bin/env bash
# Builds a release: both architectures optimised and stripped (presets release-x86 and
# release-x64), each packed into dist/Korvel-<version>-<arch>.zip, and dist/SHA256SUMS.
#
#   scripts/release.sh [--arch x86|x64] [--out DIR] [--builds DIR] [--check-reproducible]
#
# --arch builds one architecture only; --out writes the archives elsewhere than dist/; --builds
# puts the build trees elsewhere than build/. --check-reproducible builds the release twice, in
# two build folders, and fails unless the archives and checksums are the same bytes.
#
# Signing: with KORVEL_SIGN_PFX (a PKCS#12 file holding the code-signing certificate and its key)
# and KORVEL_SIGN_PASSWORD set, every program is signed with osslsigncode (SHA-256) before it is
# packed and the checksums are taken; with KORVEL_SIGN_TIMESTAMP_URL set too, the signature is
# timestamped by that authority (RFC 3161). Without them the release is unsigned, and says so.
#
# Every time in the release is the commit's (SOURCE_DATE_EPOCH when set): the archives' file
# times, and the signing time of a signature without a timestamp. So two releases of one commit
# are the same bytes, signed or not, as long as no timestamp authority is asked.
set -euo pipefail
cd "$(dirname "$0")/.."

archs=(x86 x64)
out=dist
builds=build
check=0
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) archs=("$2"); shift 2 ;;
    --out) out=$2; shift 2 ;;
    --builds) builds=$2; shift 2 ;;
    --check-reproducible) check=1; shift ;;
    *) echo "usage: $0 [--arch x86|x64] [--out DIR] [--builds DIR] [--check-reproducible]" >&2; exit 2 ;;
  esac
done

version=$(sed -n 's/^project(Korvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}
signing=0
if [ -n "${KORVEL_SIGN_PFX:-}" ] && [ -n "${KORVEL_SIGN_PASSWORD:-}" ]; then signing=1; fi

strip_of() {
  if [ "$1" = x86 ]; then echo i686-w64-mingw32-strip; else echo x86_64-w64-mingw32-strip; fi
}

sign() {
  local program=$1 signed=$1.signed
  local stamp=(-time "$epoch")
  if [ -n "${KORVEL_SIGN_TIMESTAMP_URL:-}" ]; then stamp=(-ts "$KORVEL_SIGN_TIMESTAMP_URL"); fi
  # The password goes through a pipe, never on a command line that others can read.
  printf '%s' "$KORVEL_SIGN_PASSWORD" |
    osslsigncode sign -pkcs12 "$KORVEL_SIGN_PFX" -readpass - -h sha256 -n "$(basename "$program" .exe)" \
      -i "https://korvel.example.org" "${stamp[@]}" -in "$program" -out "$signed" >/dev/null
  mv "$signed" "$program"
}

# release BUILDS DIST: the whole release, with its build trees below BUILDS, written to DIST.
release() {
  local trees=$1 dist=$2
  rm -rf "$dist"
  mkdir -p "$dist"
  for arch in "${archs[@]}"; do
    local tree=$trees/release-$arch folder=$dist/stage/Korvel-$version-$arch
    cmake --preset "release-$arch" -B "$tree" >/dev/null
    cmake --build "$tree" --target Korvel Ferrundel KorvelPlan example_setup
    python3 scripts/release_pack.py stage --build "$tree" --version "$version" --source . --out "$folder" \
      --strip "$(strip_of "$arch")"
    if [ "$signing" -eq 1 ]; then
      for program in "$folder"/*.exe; do sign "$program"; done
    fi
    python3 scripts/release_pack.py zip --epoch "$epoch" "$folder" "$dist/Korvel-$version-$arch.zip"
  done
  rm -rf "$dist/stage"
  (cd "$dist" && sha256sum -- Korvel-"$version"-*.zip > SHA256SUMS)
}

if [ "$check" -eq 1 ]; then
  release "$builds/reproducible-a" "$builds/reproducible-a/dist"
  release "$builds/reproducible-b" "$builds/reproducible-b/dist"
  if diff -r "$builds/reproducible-a/dist" "$builds/reproducible-b/dist"; then
    echo "reproducible: two builds gave the same bytes"
    cat "$builds/reproducible-a/dist/SHA256SUMS"
  else
    echo "NOT reproducible: the two builds differ" >&2
    exit 1
  fi
  exit 0
fi

release "$builds" "$out"
if [ "$signing" -eq 1 ]; then
  echo "Korvel $version: signed release in $out"
else
  echo "Korvel $version: UNSIGNED release in $out (set KORVEL_SIGN_PFX and KORVEL_SIGN_PASSWORD to sign it)"
fi
cat "$out/SHA256SUMS"
