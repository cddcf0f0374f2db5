#!/usr/bin/env python3
"""Adds a certificate authority to the trusted roots of a Wine prefix, as the certificate
manager does on Windows: a key named after the certificate's SHA-1 under
HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates whose value Blob holds the
certificate as a serialized store element (property 32, the encoded certificate).

    root_certificate.py CA.der   prints the reg.exe arguments that add it
"""
import hashlib
import struct
import sys

CERT_CERT_PROP_ID = 32


def main():
    with open(sys.argv[1], "rb") as f:
        der = f.read()
    thumbprint = hashlib.sha1(der).hexdigest().upper()
    blob = struct.pack("<III", CERT_CERT_PROP_ID, 1, len(der)) + der
    key = "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\" + thumbprint
    print("\n".join(["add", key, "/v", "Blob", "/t", "REG_BINARY", "/d", blob.hex().upper(), "/f"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
