#pragma once

// Key bytes used where a key text has fewer than eight characters. Fixed for
// good: every item enciphered with a short key depends on them. They differ
// in more than the low bit, which the cipher ignores as parity.
constexpr unsigned char kCipherFiller1 = 'K';
constexpr unsigned char kCipherFiller2 = 'v';
