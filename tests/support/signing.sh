# Test certificates and signed files for the tests of the trust check, made with openssl and
# osslsigncode at build time: sourced by the fixture scripts (cattool/tests/make_fixtures.sh,
# sysinfo/win32/tests/make_signed_fixtures.sh). Every key is new each time; nothing here is
# trusted anywhere until a test adds the root to its prefix's root store.

# make_root DIR CN: a self-signed certification authority, DIR/root.key and DIR/root.pem, and
# DIR/root.cer, the same certificate in DER for the tests to trust.
make_root() {
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -utf8 -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$1/root.key" -out "$1/root.pem" 2>/dev/null
  openssl x509 -in "$1/root.pem" -outform DER -out "$1/root.cer"
}

# make_signer DIR NAME CN [START END]: a code-signing certificate issued by DIR's root,
# DIR/NAME.key and DIR/NAME.pem, and DIR/NAME-chain.pem, the certificate and the root, as a
# signature carries them. Valid for ten years from now, or from START to END (YYYYMMDDhhmmssZ).
make_signer() {
  local dir=$1 name=$2 cn=$3 start=${4:-} end=${5:-}
  openssl req -newkey rsa:2048 -nodes -sha256 -utf8 -subj "/CN=$cn" \
    -keyout "$dir/$name.key" -out "$dir/$name.csr" 2>/dev/null
  printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" "extendedKeyUsage=codeSigning" \
    >"$dir/$name.ext"
  if [ -z "$start" ]; then
    openssl x509 -req -sha256 -days 3650 -in "$dir/$name.csr" -CA "$dir/root.pem" -CAkey "$dir/root.key" \
      -set_serial "0x$(openssl rand -hex 8)" -extfile "$dir/$name.ext" -out "$dir/$name.pem" 2>/dev/null
  else
    # Only the authority's command sets both dates; it keeps a small database of its own.
    local ca=$dir/$name-ca
    mkdir -p "$ca"
    : >"$ca/index.txt"
    printf '[ca]\ndefault_ca = test\n[test]\ndatabase = %s\nnew_certs_dir = %s\nserial = %s\n' \
      "$ca/index.txt" "$ca" "$ca/serial" >"$ca/ca.cnf"
    printf 'default_md = sha256\npolicy = any\nunique_subject = no\n[any]\ncommonName = supplied\n' >>"$ca/ca.cnf"
    openssl rand -hex 8 >"$ca/serial"
    openssl ca -batch -notext -utf8 -config "$ca/ca.cnf" -cert "$dir/root.pem" -keyfile "$dir/root.key" \
      -startdate "$start" -enddate "$end" -extfile "$dir/$name.ext" -in "$dir/$name.csr" -out "$dir/$name.pem" \
      2>/dev/null
  fi
  cat "$dir/$name.pem" "$dir/root.pem" >"$dir/$name-chain.pem"
}

# sign DIR NAME IN OUT DIGEST: OUT is IN with an embedded signature by DIR's signer NAME.
sign() {
  rm -f "$4"
  osslsigncode sign -certs "$1/$2-chain.pem" -key "$1/$2.key" -h "$5" -n "Korvel test" -in "$3" -out "$4" >/dev/null
}

# tamper PYTHON IN OUT: OUT is the signed image IN with one byte of its first section's contents
# changed; the signature itself stays intact, only the image no longer matches the digest it
# signs.
tamper() {
  "$1" - "$2" "$3" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
pe = struct.unpack_from("<I", data, 0x3C)[0]
optional_size = struct.unpack_from("<H", data, pe + 20)[0]
first_section = pe + 24 + optional_size
raw_offset = struct.unpack_from("<I", data, first_section + 20)[0]
data[raw_offset + 16] ^= 0xFF
open(sys.argv[2], "wb").write(data)
PY
}
