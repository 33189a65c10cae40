// The ripple field's inner loops, a row at a time: built for any x86-64, and again for AVX2.
//
// A loss fills the whole field with ripples, and then these loops are most of a frame. The field
// is small integers, so every build computes exactly the same numbers; the AVX2 builds only work on
// eight cells at once, which the shift by a different amount in every cell of the step, and the
// table look-ups and the scattered reads of the refraction, need.
#include "render/ripple_rows.h"

// Other machines (the browser's WebAssembly among them) run the portable loops alone.
#if defined(__x86_64__) || defined(__i386__)
#define RIPPLE_AVX2 1
#include <immintrin.h>
#else
#define RIPPLE_AVX2 0
#endif

int32_t rippleVectorUnits = 1;

namespace {

#if RIPPLE_AVX2
constexpr int FIELD_CELLS = RIPPLE_FIELD_W * RIPPLE_FIELD_H;
#endif

#if RIPPLE_AVX2
bool have_avx2()
{
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return rippleVectorUnits == 1 && has;
}
#endif

inline __attribute__((always_inline)) bool step_row(const int16_t* up, const int16_t* row, const int16_t* down,
                                                    int16_t* prev, int cells)
{
    int moving = 0;
    for (int x = 0; x < cells; x++) {
        const int32_t s = row[x - 1] + row[x + 1] + up[x] + down[x];
        int32_t v = static_cast<int16_t>(s >> ((1 - prev[x]) & 31));
        v = static_cast<int16_t>(v - v / 4);
        if (v >= -3 && v <= 3)
            v = 0;
        prev[x] = static_cast<int16_t>(v);
        moving |= v != 0;
    }
    return moving != 0;
}

bool step_row_portable(const int16_t* up, const int16_t* row, const int16_t* down, int16_t* prev, int cells)
{
    return step_row(up, row, down, prev, cells);
}

#if RIPPLE_AVX2
// The same loop; built for AVX2 the compiler runs it eight cells at a time.
__attribute__((target("avx2"))) bool step_row_avx2(const int16_t* up, const int16_t* row, const int16_t* down,
                                                   int16_t* prev, int cells)
{
    return step_row(up, row, down, prev, cells);
}

#endif

inline void refract_pixel(const int16_t* here, const int16_t* below, uint16_t* out, const uint16_t* source, int y,
                          int x, const WideRefractionTable& table)
{
    const int from = refraction_source(here, below, y, x, table);
    if (from >= 0)
        out[x] = source[from];
}

#if RIPPLE_AVX2
__attribute__((target("avx2"))) void refract_row_avx2(const int16_t* here, const int16_t* below, uint16_t* out,
                                                      const uint16_t* source, int y, int x0, int x1,
                                                      const WideRefractionTable& table)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i minusOne = _mm256_set1_epi32(-1);
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i cMinus257 = _mm256_set1_epi32(-257);
    const __m256i c256 = _mm256_set1_epi32(256);
    const __m256i cells = _mm256_set1_epi32(FIELD_CELLS);
    const __m256i lastCell = _mm256_set1_epi32(FIELD_CELLS - 1);
    const __m256i width = _mm256_set1_epi32(RIPPLE_FIELD_W);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i rowY = _mm256_set1_epi32(y);
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        const __m256i h = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + x)));
        const __m256i r = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + x + 1)));
        const __m256i b = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x)));
        const __m256i dx = _mm256_sub_epi32(r, h);
        const __m256i dy = _mm256_sub_epi32(b, h);
        // 0 <= dx <= 255, -256 <= dy <= 255, not both 0
        __m256i moves = _mm256_and_si256(_mm256_cmpgt_epi32(dx, minusOne), _mm256_cmpgt_epi32(dy, cMinus257));
        moves = _mm256_andnot_si256(_mm256_cmpgt_epi32(dx, c255), moves);
        moves = _mm256_andnot_si256(_mm256_cmpgt_epi32(dy, c255), moves);
        moves = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_or_si256(dx, dy), zero), moves);
        const __m256i tx = _mm256_i32gather_epi32(table.entries, _mm256_add_epi32(_mm256_and_si256(dx, moves), c256), 4);
        const __m256i ty = _mm256_i32gather_epi32(table.entries, _mm256_add_epi32(_mm256_and_si256(dy, moves), c256), 4);
        // y + ty where dy >= 0, y - ty where it is negative
        const __m256i negative = _mm256_srai_epi32(dy, 31);
        const __m256i row = _mm256_add_epi32(rowY, _mm256_sub_epi32(_mm256_xor_si256(ty, negative), negative));
        const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
        const __m256i from = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(row, width), column), tx);
        moves = _mm256_and_si256(moves, _mm256_and_si256(_mm256_cmpgt_epi32(from, minusOne), _mm256_cmpgt_epi32(cells, from)));
        // A gather reads two pixels at a time: the picture's very last pixel is read on its own.
        const __m256i atLast = _mm256_and_si256(moves, _mm256_cmpeq_epi32(from, lastCell));
        const __m256i gathered = _mm256_andnot_si256(atLast, moves);
        __m256i moved = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(source),
                                                    _mm256_and_si256(from, gathered), gathered, 2);
        moved = _mm256_and_si256(moved, low16);
        const __m256i old = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x)));
        const __m256i result = _mm256_blendv_epi8(old, moved, gathered);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi32(_mm256_castsi256_si128(result), _mm256_extracti128_si256(result, 1)));
        if (!_mm256_testz_si256(atLast, atLast))
            for (int k = 0; k < 8; k++)
                refract_pixel(here, below, out, source, y, x + k, table);
    }
    for (; x < x1; x++)
        refract_pixel(here, below, out, source, y, x, table);
}
#endif

}  // namespace

bool ripple_step_row(const int16_t* up, const int16_t* row, const int16_t* down, int16_t* prev, int cells)
{
#if RIPPLE_AVX2
    if (have_avx2())
        return step_row_avx2(up, row, down, prev, cells);
#endif
    return step_row_portable(up, row, down, prev, cells);
}

void widen_refraction_table(const uint8_t* table, WideRefractionTable& wide)
{
    for (int i = 0; i < 512; i++)
        wide.entries[i] = table[i];
}

void refract_packed_row(const int16_t* here, const int16_t* below, uint16_t* out, const uint16_t* source, int y,
                        int x0, int x1, const WideRefractionTable& table)
{
#if RIPPLE_AVX2
    if (have_avx2()) {
        refract_row_avx2(here, below, out, source, y, x0, x1, table);
        return;
    }
#endif
    for (int x = x0; x < x1; x++)
        refract_pixel(here, below, out, source, y, x, table);
}
