#!/usr/bin/env bash
# Builds the fixtures of the signature tests into DIR, from SUBJECT, any PE image:
#   root.cer       the test root (DER), which the tests add to the trusted root store themselves
#   unsigned.dll   SUBJECT as it is
#   signed.dll     signed by the test signer, whose certificate the root issued
#   tampered.dll   signed.dll with one byte of its code changed after signing
#   expired.dll    signed by a certificate of the same root that expired before the signing
#   signed.txt, expired.txt  what the tests must read of each signer: its common name (UTF-8) on
#                  the first line, the SHA-1 fingerprint openssl computes of its certificate on
#                  the second, as 40 hexadecimal digits
#
#   make_signed_fixtures.sh DIR SUBJECT PYTHON
set -euo pipefail
dir=$1 subject=$2 python=$3
source "$(dirname "$0")/../../../tests/support/signing.sh"
keys=$dir/keys
rm -rf "$keys"
mkdir -p "$keys"

make_root "$keys" "Korvel Test Root"
make_signer "$keys" signed "Korvel Prüfstelle Test-Signierer"
make_signer "$keys" expired "Korvel Expired Test Signer" 20200101000000Z 20210101000000Z
cp "$keys/root.cer" "$dir/root.cer"

cp "$subject" "$dir/unsigned.dll"
for name in signed expired; do
  sign "$keys" "$name" "$dir/unsigned.dll" "$dir/$name.dll" sha256
  openssl x509 -in "$keys/$name.pem" -noout -subject -nameopt utf8,sep_multiline | sed -n 's/^ *CN=//p' \
    >"$dir/$name.txt"
  openssl x509 -in "$keys/$name.pem" -noout -fingerprint -sha1 | sed 's/^.*=//; s/://g' >>"$dir/$name.txt"
done
tamper "$python" "$dir/signed.dll" "$dir/tampered.dll"
