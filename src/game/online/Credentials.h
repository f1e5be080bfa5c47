// The stored login, "creds.dat": user name and password sealed with a
// seeded pad, random filler bytes and three checksums, so a changed byte is
// noticed. Layout (32-bit little-endian words):
//   length L, seed XOR 0x6D3A91F5, check 1, body (2 L bytes: a filler byte,
//   then payload byte XOR pad byte, for each payload byte), check 2, check 3.
// The payload is the user name and the password, each up to and including
// its NUL and at most 31 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

enum { kCredentialTextMax = 31, kCredentialPadSize = 3023 };

extern const char *const kCredentialsPath;  // "creds.dat"

// h = ((h << 3) ^ b) + (h >> 29) over the bytes, unsigned 32-bit.
uint32_t credentialChecksum(uint32_t initial, const uint8_t *bytes, size_t count);
// The pad of a seed (signed 32-bit arithmetic that wraps).
void credentialPad(int32_t seed, uint8_t pad[kCredentialPadSize]);

// Seals both texts with a fresh seed and fillers and writes the file
// atomically; false when it cannot be written (the old file then stays).
bool writeCredentials(const char *path, const char *user, const char *password);
// Unseals the file into two buffers of kCredentialTextMax + 1 bytes (always
// terminated). False for a missing, short or altered file; both stay empty.
bool readCredentials(const char *path, char *user, char *password);
