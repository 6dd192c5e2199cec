#pragma once

// A GIF whose one frame claims 65535 x 65535 pixels on a screen of 18 x 10: the screen passes
// every size check, and a decoder that trusts the frame walks 4.3 G pixels row by row, each row
// clipped away. Its LZW stream is three codes long; the frame must be refused before it is read.

#include <cstdint>
#include <vector>

namespace tessaly::test {

inline std::vector<std::uint8_t> gifFramePastItsScreen()
{
    return {
        'G',
        'I',
        'F',
        '8',
        '9',
        'a', //
        18,
        0,
        10,
        0,
        0x80,
        0,
        0, // screen 18 x 10, a global map of two colours
        0,
        0,
        0,
        255,
        255,
        255, //
        0x2C,
        0,
        0,
        0,
        0,
        0xFF,
        0xFF,
        0xFF,
        0xFF,
        0, // frame at 0,0 of 65535 x 65535
        2,
        2,
        0x44,
        0x01,
        0, // codes: clear, 0, end
        0x3B,
    };
}

} // namespace tessaly::test
