#!/usr/bin/env bash
# Builds the signing fixtures of the Ferrundel tests into DIR:
#   root.cer                 self-signed test root (DER), to be trusted by the test
#   unsigned.exe, signed.exe a small program, without and with an embedded signature
#   tampered.exe             signed.exe with one byte of its code changed after signing
#   listed.txt, unlisted.txt two unsigned data files; only the first is in the catalog
#   ferrundel-test.cat       catalog listing listed.txt, signed by the test signer
#
#   make_fixtures.sh DIR SUBJECT_EXE MAKE_CATALOG_PY PYTHON
set -euo pipefail
dir=$1 subject=$2 make_catalog=$3 python=$4
source "$(dirname "$0")/../../tests/support/signing.sh"
work=$dir/keys
rm -rf "$work"
mkdir -p "$work"

make_root "$work" "Ferrundel Test Root"
make_signer "$work" signer "Ferrundel Test Signer"
cp "$work/root.cer" "$dir/root.cer"

cp "$subject" "$dir/unsigned.exe"
sign "$work" signer "$dir/unsigned.exe" "$dir/signed.exe" sha256
tamper "$python" "$dir/signed.exe" "$dir/tampered.exe"

printf 'Listed in the Ferrundel test catalog.\r\n' >"$dir/listed.txt"
printf 'Listed in no catalog.\r\n' >"$dir/unlisted.txt"
"$python" "$make_catalog" "$work/unsigned.cat" "$dir/listed.txt"
# Catalogs are signed with SHA-1, the digest every catalog database reads: Wine's opens them
# with a provider that has no SHA-256, and then fails on the catalog (it even crashes).
sign "$work" signer "$work/unsigned.cat" "$dir/ferrundel-test.cat" sha1
