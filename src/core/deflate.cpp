// Deflate streams (RFC 1951) of the game's own making, and reading them back: replays carried in links.
#include "core/deflate.h"

#include <array>

namespace {

// Length codes 257..285 by index (code minus 257): the base length and how many extra bits follow.
// Length 20 picks index 12 (base 19) and sends 1 in 2 extra bits; the last entry, 258, has none.
constexpr std::array<uint16_t, 29> LENGTH_BASE = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance codes 0..29: base distance and extra bits after the 5-bit code. The top one reaches
// 24577 + 2^13 - 1 = 32768, which is WINDOW.
constexpr std::array<uint16_t, 30> DIST_BASE = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> DIST_EXTRA = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr size_t WINDOW = 32768;
constexpr int MAX_MATCH = 258;
constexpr int MIN_MATCH = 3;
// How many earlier places are compared for each position: a long run of equal bytes then costs at
// most this many compares per position.
constexpr int CHAIN_LIMIT = 128;

// Bits gather at the low end of `bits`, and whole bytes are moved to `out`. After every put, count
// is below 8, so a put of up to 24 bits still fits in 32.
struct BitWriter {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    void put(uint32_t value, int n)   // least significant bit first
    {
        bits |= value << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    // Deflate stores Huffman codes most significant bit first inside its low-bit-first stream, so
    // the code is reversed. Code 0b110 in 3 bits goes out as 0b011.
    void put_code(uint32_t code, int n)   // Huffman codes go most significant bit first
    {
        uint32_t reversed = 0;
        for (int i = 0; i < n; i++)
            reversed |= ((code >> i) & 1u) << (n - 1 - i);
        put(reversed, n);
    }
    // Pads the last byte with zero bits; it is to be called once, after the final symbol.
    void flush()
    {
        if (count > 0)
            out.push_back(static_cast<uint8_t>(bits));
        bits = 0;
        count = 0;
    }
};

// The fixed literal/length code: 0..143 in 8 bits from 0x30, 144..255 in 9 bits from 0x190,
// 256..279 in 7 bits from 0, 280..287 in 8 bits from 0xC0. 'A' (65) goes out as 0x71 in 8 bits.
void put_literal(BitWriter& w, int v)
{
    if (v < 144)
        w.put_code(static_cast<uint32_t>(0x30 + v), 8);
    else if (v < 256)
        w.put_code(static_cast<uint32_t>(0x190 + v - 144), 9);
    else if (v < 280)
        w.put_code(static_cast<uint32_t>(v - 256), 7);
    else
        w.put_code(static_cast<uint32_t>(0xC0 + v - 280), 8);
}

// Walks down from the top code to the first base not above the value. It expects 3 <= length <=
// 258 and 1 <= distance <= 32768, which deflate_bytes keeps.
void put_match(BitWriter& w, int length, int distance)
{
    int l = 28;
    while (LENGTH_BASE[static_cast<size_t>(l)] > length)
        l--;
    put_literal(w, 257 + l);
    w.put(static_cast<uint32_t>(length - LENGTH_BASE[static_cast<size_t>(l)]), LENGTH_EXTRA[static_cast<size_t>(l)]);
    int d = 29;
    while (DIST_BASE[static_cast<size_t>(d)] > distance)
        d--;
    w.put_code(static_cast<uint32_t>(d), 5);
    w.put(static_cast<uint32_t>(distance - DIST_BASE[static_cast<size_t>(d)]), DIST_EXTRA[static_cast<size_t>(d)]);
}

// Reads the low bit first, one bit at a time. Running past the end sets ok to false and yields 0,
// so callers check ok after reading.
struct BitReader {
    const std::vector<uint8_t>& in;
    size_t at = 0;
    int bit = 0;
    bool ok = true;
    uint32_t get(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; i++) {
            if (at >= in.size()) {
                ok = false;
                return 0;
            }
            v |= static_cast<uint32_t>((in[at] >> bit) & 1) << i;
            if (++bit == 8) {
                bit = 0;
                at++;
            }
        }
        return v;
    }
    uint32_t get_code_bit() { return get(1); }
};

// One symbol of the fixed literal/length code.
int read_literal(BitReader& r)
{
    // Builds the code most significant bit first and returns at the first length that falls in a
    // fixed-code range; the code is prefix-free, so that first hit is the symbol. -1 comes only
    // when the input ran out.
    uint32_t code = 0;
    for (int n = 1; n <= 9 && r.ok; n++) {
        code = code << 1 | r.get_code_bit();
        if (n == 7 && code <= 0x17)
            return static_cast<int>(code) + 256;
        if (n == 8 && code >= 0x30 && code <= 0xBF)
            return static_cast<int>(code - 0x30);
        if (n == 8 && code >= 0xC0 && code <= 0xC7)
            return static_cast<int>(code - 0xC0 + 280);
        if (n == 9 && code >= 0x190)
            return static_cast<int>(code - 0x190 + 144);
    }
    return -1;
}

}  // namespace

// Greedy matching: the longest match found at each position is taken at once.
std::vector<uint8_t> deflate_bytes(const std::vector<uint8_t>& data)
{
    BitWriter w;
    w.put(1, 1);   // the last block
    w.put(1, 2);   // fixed codes
    const size_t n = data.size();
    // Chains of earlier places with the same three bytes, newest first.
    std::vector<int32_t> head(1 << 15, -1), prev(n, -1);
    auto hash = [&](size_t i) {
        // Different bytes can share a hash, so the match loop compares the bytes themselves; a
        // false candidate gives a short or zero length.
        return (static_cast<uint32_t>(data[i]) << 10 ^ static_cast<uint32_t>(data[i + 1]) << 5 ^ data[i + 2]) & 0x7FFF;
    };
    auto insert = [&](size_t i) {
        // The last two positions have no three bytes to hash and never enter a chain.
        if (i + 2 < n) {
            const uint32_t h = hash(i);
            prev[i] = head[h];
            head[h] = static_cast<int32_t>(i);
        }
    };
    size_t i = 0;
    while (i < n) {
        int best = 0;
        size_t best_from = 0;
        if (i + 2 < n) {
            int32_t cand = head[hash(i)];
            // Chains run newest first, so once one candidate is out of the window, every later one
            // is too.
            for (int chain = 0; cand >= 0 && chain < CHAIN_LIMIT && i - static_cast<size_t>(cand) <= WINDOW; chain++) {
                const size_t c = static_cast<size_t>(cand);
                int len = 0;
                // A match may run on past i into bytes being encoded (an overlapping copy), which
                // deflate allows. Since c < i, c + len also stays below n.
                while (len < MAX_MATCH && i + static_cast<size_t>(len) < n && data[c + static_cast<size_t>(len)] == data[i + static_cast<size_t>(len)])
                    len++;
                // A strict > keeps the nearest of equally long matches, whose distance needs fewer
                // extra bits.
                if (len > best) {
                    best = len;
                    best_from = c;
                }
                cand = prev[c];
            }
        }
        if (best >= MIN_MATCH) {
            put_match(w, best, static_cast<int>(i - best_from));
            // Each covered position enters the chains, so later matches can start inside this one.
            for (int k = 0; k < best; k++)
                insert(i + static_cast<size_t>(k));
            i += static_cast<size_t>(best);
        } else {
            put_literal(w, data[i]);
            insert(i);
            i++;
        }
    }
    put_literal(w, 256);
    w.flush();
    return w.out;
}

// out is cleared first. After a false return, it may hold a partial result.
bool inflate_bytes(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out, size_t limit)
{
    out.clear();
    BitReader r{packed};
    bool last = false;
    while (!last) {
        last = r.get(1) == 1;
        const uint32_t type = r.get(2);
        if (!r.ok)
            return false;
        if (type == 0) {
            // A stored block starts at a byte boundary: LEN, then NLEN as its one's complement.
            if (r.bit != 0) {
                r.bit = 0;
                r.at++;
            }
            if (packed.size() < r.at + 4)
                return false;
            const uint32_t len = packed[r.at] | packed[r.at + 1] << 8;
            const uint32_t nlen = packed[r.at + 2] | packed[r.at + 3] << 8;
            r.at += 4;
            if ((len ^ 0xFFFF) != nlen || packed.size() - r.at < len || out.size() + len > limit)
                return false;
            out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(r.at),
                       packed.begin() + static_cast<std::ptrdiff_t>(r.at + len));
            r.at += len;
            continue;
        }
        // Dynamic-code blocks (type 2) and type 3 are refused.
        if (type != 1)
            return false;
        for (;;) {
            const int sym = read_literal(r);
            if (sym < 0 || !r.ok)
                return false;
            if (sym < 256) {
                if (out.size() >= limit)
                    return false;
                out.push_back(static_cast<uint8_t>(sym));
                continue;
            }
            if (sym == 256)
                break;
            const size_t l = static_cast<size_t>(sym - 257);
            // Symbols 286 and 287 have no length and are refused.
            if (l >= LENGTH_BASE.size())
                return false;
            const size_t length = LENGTH_BASE[l] + r.get(LENGTH_EXTRA[l]);
            uint32_t d = 0;
            for (int k = 0; k < 5; k++)
                d = d << 1 | r.get_code_bit();
            if (d >= DIST_BASE.size() || !r.ok)
                return false;
            const size_t distance = DIST_BASE[d] + r.get(DIST_EXTRA[d]);
            // A distance may not reach before the first byte of output, and the whole copy is
            // checked against the limit before it starts.
            if (!r.ok || distance > out.size() || out.size() + length > limit)
                return false;
            // Byte by byte, so an overlapping copy repeats itself: distance 1 with length 5 writes
            // the last byte five more times.
            for (size_t k = 0; k < length; k++)
                out.push_back(out[out.size() - distance]);
        }
    }
    return true;
}
