#!/usr/bin/env bash
# The release as an admin receives it, for one architecture (x64: the expensive part once): signed
# with the code-signing certificate of a throw-away certificate authority, its checksums checked
# with sha256sum, its programs' signatures verified by osslsigncode against that authority and,
# for Korvel.exe, by Ferrundel /verify under Wine with the authority among the trusted roots (as
# Windows needs it; Wine's trust check does not insist on the root); a copy changed after signing
# is refused by both. Then the whole-program scenarios run against the released programs.
#
#   tests/release/signed_release.sh BUILD_WIN64
# BUILD_WIN64: the win64 build tree, which gives the scenarios their test aids.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "$1")
work=build/release-test
rm -rf "$work"
mkdir -p "$work/ca"
ca=$work/ca
fail() { echo "FAIL: $*" >&2; exit 1; }

# A certificate authority and its code-signing certificate, valid for a day.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Korvel Test CA" -keyout "$ca/ca.key" -out "$ca/ca.pem" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=Korvel Test Signing" -keyout "$ca/signer.key" -out "$ca/signer.csr" \
  2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' > "$ca/signer.ext"
openssl x509 -req -days 1 -in "$ca/signer.csr" -CA "$ca/ca.pem" -CAkey "$ca/ca.key" -CAcreateserial \
  -extfile "$ca/signer.ext" -out "$ca/signer.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$ca/signer.key" -in "$ca/signer.pem" -certfile "$ca/ca.pem" \
  -passout pass:korvel-test -out "$ca/signer.p12"
openssl x509 -in "$ca/ca.pem" -outform DER -out "$ca/ca.der"

echo "== a signed release"
KORVEL_SIGN_PFX=$ca/signer.p12 KORVEL_SIGN_PASSWORD=korvel-test \
  scripts/release.sh --arch x64 --out "$work/dist" --builds "$work/builds" | tee "$work/release.log"
grep -q "signed release" "$work/release.log" || fail "the release does not say it is signed"
(cd "$work/dist" && sha256sum -c SHA256SUMS) || fail "the checksums do not match"
version=$(sed -n 's/^project(Korvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -f "$work/dist/Korvel-$version-x64.zip" ] || fail "no archive Korvel-$version-x64.zip"
unzip -q "$work/dist/Korvel-$version-x64.zip" -d "$work/unpacked"
released=$work/unpacked/Korvel-$version-x64
# One version: the archive's name, the programs' version resources, the documentation's title.
python3 - "$version" "$released" <<'CHECK' || fail "the version $version is not everywhere"
import sys
version, folder = sys.argv[1], sys.argv[2]
for program in ("Korvel.exe", "Ferrundel.exe"):
    data = open(f"{folder}/{program}", "rb").read()
    for key in ("FileVersion", "ProductVersion"):
        # The key in UTF-16, its NUL, the padding to four bytes, the value.
        entry = (key + "\0").encode("utf-16-le")
        value = f"{version}.0\0".encode("utf-16-le")
        assert any(data.startswith(value, at + len(entry) + padding) for at in range(len(data))
                   if data.startswith(entry, at) for padding in (0, 2)), (program, key)
title = open(f"{folder}/README.txt", encoding="utf-8-sig").readline().strip()
assert title.endswith(" " + version), title
CHECK

echo "== osslsigncode verify against the authority"
for program in Korvel Ferrundel KorvelPlan; do
  osslsigncode verify -CAfile "$ca/ca.pem" -in "$released/$program.exe" > "$work/verify-$program.txt" 2>&1 ||
    fail "$program.exe: $(tail -n 3 "$work/verify-$program.txt")"
  grep -q "Signature verification: ok" "$work/verify-$program.txt" || fail "$program.exe: no good signature"
  grep -q "Message digest algorithm  : SHA256" "$work/verify-$program.txt" || fail "$program.exe: not SHA-256"
done
# A copy changed after signing: one byte of the code.
cp "$released/Korvel.exe" "$work/tampered.exe"
printf '\x90' | dd of="$work/tampered.exe" bs=1 seek=4096 conv=notrunc status=none
if osslsigncode verify -CAfile "$ca/ca.pem" -in "$work/tampered.exe" > "$work/verify-tampered.txt" 2>&1; then
  fail "a changed copy of Korvel.exe passes osslsigncode verify"
fi

echo "== Ferrundel /verify under Wine, the authority trusted"
export WINEPREFIX=$(realpath "$work")/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A copy of the build's Wine template, as the build's own tests use.
KORVEL_WINE_TEMPLATE=${KORVEL_WINE_TEMPLATE:-$build/wineprefix-template} cmake/wine-run.sh --init
mapfile -t add_root < <(python3 tests/release/root_certificate.py "$ca/ca.der")
/usr/lib/wine/wine64 reg "${add_root[@]}" >/dev/null 2>&1 || fail "the authority could not be added to Wine's roots"
cp "$work/tampered.exe" "$released/Tampered.exe"
verify() { /usr/lib/wine/wine64 "$released/Ferrundel.exe" /verify "$(winepath -w "$released/$1" 2>/dev/null)" 2>/dev/null | tr -d '\r'; }
verify Korvel.exe | tee "$work/ferrundel-signed.txt"
grep -qx ">> Datei ist Digital Signiert" "$work/ferrundel-signed.txt" || fail "Ferrundel does not find Korvel.exe signed"
verify Tampered.exe > "$work/ferrundel-tampered.txt"
grep -qx ">> Datei ist NICHT Digital Signiert!" "$work/ferrundel-tampered.txt" ||
  fail "Ferrundel finds a changed copy signed: $(cat "$work/ferrundel-tampered.txt")"
rm "$released/Tampered.exe"
/usr/lib/wine/wineserver -k || true

echo "== the whole-program scenarios against the released programs"
python3 tests/scenarios/scenarios.py --build "$build" --programs "$released" --jobs "$(nproc)"
