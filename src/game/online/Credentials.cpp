/*
 * Writes and reads the stored login. writeCredentials packs both texts into a payload and draws a
 * random seed. It XORs the payload with that seed's pad, interleaves random filler bytes, and
 * frames the result with the length, the masked seed and three checksums before writing the file
 * atomically. readCredentials reverses each step and rejects the file unless the length and all
 * three checksums agree. Both sides rely on credentialPad and credentialChecksum giving the same
 * values for the same inputs.
 */
#include "online/Credentials.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "util/FileUtil.h"

const char *const kCredentialsPath = "creds.dat";

namespace {

const uint32_t kSeedMask = 0x6D3A91F5u;
const int kWriteBuffer = 64;
const int kReadBuffer = 128;

// Seeds the C generator from the clock on first use only. The modulo gives a value from low to
// high inclusive, so 162..100001 spans 99840 values.
int randomIn(int low, int high)
{
    static bool seeded = false;
    if (!seeded) {
        srand((unsigned)time(nullptr));
        seeded = true;
    }
    return low + rand() % (high - low + 1);
}

void putWord(std::string &out, uint32_t value)
{
    // Writes the lowest byte first, which matches how getWord reads.
    for (int i = 0; i < 4; ++i) out += (char)((value >> (8 * i)) & 0xff);
}

bool getWord(const std::string &in, size_t *at, uint32_t *value)
{
    // Fails without reading when fewer than four bytes remain.
    if (in.size() - *at < 4) return false;
    const uint8_t *b = (const uint8_t *)in.data() + *at;
    *value = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
    *at += 4;
    return true;
}

// Appends a text up to and including its NUL, at most 31 bytes.
int putText(uint8_t *payload, int at, const char *text)
{
    // At most 31 bytes are copied, so a longer text is cut and has no NUL. Two texts of 31 bytes
    // each still fit in the 64-byte buffer.
    for (int i = 0; i < kCredentialTextMax; ++i) {
        payload[at++] = (uint8_t)text[i];
        if (text[i] == 0) break;
    }
    return at;
}

// Reads a text of at most 31 bytes that ends at its NUL or at `end`.
int getText(const uint8_t *payload, int at, int end, char *out)
{
    int length = 0;
    // Stops at a NUL, at the end of the payload or after 31 bytes, so out needs 32 bytes and is
    // always terminated.
    while (at < end && length < kCredentialTextMax) {
        char c = (char)payload[at++];
        if (c == 0) break;
        out[length++] = c;
    }
    out[length] = 0;
    return at;
}

}  // namespace

uint32_t credentialChecksum(uint32_t h, const uint8_t *bytes, size_t count)
{
    // Each step shifts left by 3 and folds the top 3 bits back in, so every byte affects all the
    // values that follow.
    for (size_t i = 0; i < count; ++i) h = ((h << 3) ^ bytes[i]) + (h >> 29);
    return h;
}

void credentialPad(int32_t seed, uint8_t pad[kCredentialPadSize])
{
    int32_t x = seed;
    int32_t k = 3;
    for (int32_t i = 0; i < kCredentialPadSize; ++i) {
        uint32_t ux = (uint32_t)x;
        // The sums are done in unsigned arithmetic so that wrapping is defined. The factor k % 6
        // cycles 3, 5, 1 as k rises by 2, and only the low byte of each x goes into the pad.
        uint32_t sum = (uint32_t)(x / 500) + 1u + ux * ux + ux;
        int32_t t = (int32_t)(sum * (uint32_t)(k % 6) + (uint32_t)i);
        k += 2;
        if (t % 7 == 0 && i % 10 < 5) t = (int32_t)(2u * (uint32_t)t + 3u);
        x = t % 7829;
        pad[i] = (uint8_t)(x & 0xff);
    }
}

bool writeCredentials(const char *path, const char *user, const char *password)
{
    uint8_t payload[kWriteBuffer] = {};
    int length = putText(payload, 0, user ? user : "");
    length = putText(payload, length, password ? password : "");
    // The seed is stored masked so that the reader can rebuild the same pad.
    int32_t seed = randomIn(162, 100001);
    uint32_t masked = (uint32_t)seed ^ kSeedMask;
    static uint8_t pad[kCredentialPadSize];
    credentialPad(seed, pad);
    std::string file;
    putWord(file, (uint32_t)length);
    putWord(file, masked);
    // Check 1 covers the plain payload starting from the seed's low byte, check 2 covers the body
    // with its fillers from 67, and check 3 covers the plain payload again from 35.
    putWord(file, credentialChecksum(masked & 0xff, payload, length));
    std::string body;
    // Each payload byte becomes two body bytes, filler first, so the body is exactly 2 L bytes.
    for (int i = 0; i < length; ++i) {
        body += (char)randomIn(0, 255);
        body += (char)(payload[i] ^ pad[i]);
    }
    file += body;
    putWord(file, credentialChecksum(67, (const uint8_t *)body.data(), body.size()));
    putWord(file, credentialChecksum(35, payload, length));
    return writeFileAtomic(path, file.data(), file.size(), 0600);  // readable by its owner only
}

bool readCredentials(const char *path, char *user, char *password)
{
    // Both outputs are emptied first, so every failure leaves them empty.
    user[0] = password[0] = 0;
    FILE *f = fopen(path, "rb");
    if (!f) return false;
    // Reads at most 288 bytes, which holds the 12-byte header, a 256-byte body at the largest
    // accepted length and the two trailing words.
    char chunk[2 * kReadBuffer + 32];
    size_t got = fread(chunk, 1, sizeof chunk, f);
    fclose(f);
    std::string file(chunk, got);
    size_t at = 0;
    uint32_t length, masked, check1, check2, check3;
    if (!getWord(file, &at, &length) || !getWord(file, &at, &masked) || !getWord(file, &at, &check1)) return false;
    // Rejects any length over 128 before it can size the body.
    if (length > (uint32_t)kReadBuffer) return false;
    // Takes the smaller of the bytes that remain and 2 L. A short body then fails the count test
    // below.
    size_t bodyBytes = file.size() - at < 2 * length ? file.size() - at : 2 * length;
    std::string body = file.substr(at, bodyBytes);
    at += bodyBytes;
    if (!getWord(file, &at, &check2) || !getWord(file, &at, &check3)) return false;
    static uint8_t pad[kCredentialPadSize];
    credentialPad((int32_t)(masked ^ kSeedMask), pad);
    uint8_t payload[kReadBuffer];
    int count = (int)(bodyBytes / 2);
    // Only the odd body bytes carry payload, and the fillers are skipped.
    for (int i = 0; i < count; ++i) payload[i] = (uint8_t)body[2 * i + 1] ^ pad[i];
    if (credentialChecksum(masked & 0xff, payload, count) != check1 ||
        credentialChecksum(67, (const uint8_t *)body.data(), body.size()) != check2 ||
        credentialChecksum(35, payload, count) != check3 || count != (int)length)
        return false;
    // The password starts right after the user name's NUL.
    int next = getText(payload, 0, count, user);
    getText(payload, next, count, password);
    return true;
}
