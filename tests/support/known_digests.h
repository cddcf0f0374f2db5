// SHA-256 digests that FIPS 180 gives for its example messages, written as a package writes
// them, for tests that hash files. Macros, so that a test's markup can hold them between its
// string literals.
#pragma once

// The SHA-256 of the three bytes "abc".
#define ABC_SHA256 "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
// The SHA-256 of no bytes at all.
#define EMPTY_SHA256 "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
