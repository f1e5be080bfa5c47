/*
 * Checks that the 32-bit and 64-bit little-endian helpers put the lowest byte first and build
 * values as unsigned, so a high bit in any byte never spreads into the bytes above it. Each 32-bit
 * case is also written back and compared byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "util/LittleEndian.h"

TEST(LittleEndian, LowByteFirstWithoutSignSpill)
{
    struct Case {
        uint8_t bytes[4];
        uint32_t value;
    };
    const Case cases[] = {
        {{0x01, 0x00, 0x00, 0x00}, 1u},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678u},
        {{0x00, 0x00, 0x00, 0x80}, 0x80000000u},  // top bit of the last byte
        {{0xff, 0x80, 0x7f, 0xfe}, 0xfe7f80ffu},  // high bits in every byte
    };
    for (const Case &c : cases) {
        EXPECT_EQ(readLe32(c.bytes), c.value);
        uint8_t written[4] = {};
        writeLe32(written, c.value);
        EXPECT_EQ(0, memcmp(written, c.bytes, 4)) << std::hex << c.value;
    }
    // The top byte 0x81 has its high bit set, so it must land as the most significant byte without
    // changing sign.
    const uint8_t wide[8] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x81};
    EXPECT_EQ(readLe64(wide), 0x8102030405060708ull);
}
