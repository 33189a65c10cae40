// Deflate streams (RFC 1951) of the game's own making, and reading them back: replays carried in links.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes as one raw deflate block with the fixed codes: what any inflater (zlib's, a browser's)
// reads back. Replays are a few kilobytes, mostly runs and zero padding, which these codes pack well.
std::vector<uint8_t> deflate_bytes(const std::vector<uint8_t>& data);
// A raw deflate stream of stored and fixed-code blocks (the kinds deflate_bytes writes) read back;
// false for anything else, damaged, or longer than `limit` bytes unpacked.
bool inflate_bytes(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out, size_t limit);
