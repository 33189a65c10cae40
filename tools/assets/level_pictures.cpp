// The level pictures: one 160 x 120 backdrop per level mood, named as the level scripts name them.
#include "level_pictures.h"

#include <algorithm>
#include <cmath>

#include "paint.h"

namespace {

// Every picture is W by H, and the loops cover x from 0 to W-1 and y from 0 to H-1. Most shapes
// are placed by hand for 160 by 120, so changing these two values alone leaves the scenery where
// it was.
const int W = 160;
const int H = 120;

// Night: a deep blue sky, the Milky Way, a full moon and dark hills.
Picture night()
{
    Picture p(W, H);
    vertical_gradient(p, 0, H, {{0, rgb(6, 8, 30)}, {0.6f, rgb(18, 26, 70)}, {1, rgb(36, 46, 104)}});
    // the Milky Way: a soft diagonal band of light with more stars in it
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // d measures how far a pixel is from the line x*0.6 + y = 95, in units of 22 pixels.
            // That line runs from (0, 95) near the bottom left to about (160, -1) at the top
            // right.
            float d = std::fabs((x * 0.6f + y) - 95) / 22.0f;
            // band is 1 on the line and falls to 0 once d reaches 1, so nothing is added more than
            // 22 units away.
            float band = std::max(0.0f, 1 - d);
            float n = fractal_noise(x / 14.0f, y / 14.0f, 3, 4);
            // Squaring band sharpens the edge of the glow. At the centre with n = 1 the strength
            // is 0.5; a pixel where band is 0.5 gets a quarter of that.
            add_light(p, x, y, rgb(120, 110, 170), band * band * (0.15f + 0.35f * n));
        }
    stars(p, 0, 110, 10, 101, 1.0f);
    for (int y = 0; y < H; y++)   // the band's extra faint stars
        for (int x = 0; x < W; x++) {
            // This is the same band formula as above. The two must stay in step, or the extra
            // stars drift off the glow.
            float band = std::max(0.0f, 1 - std::fabs((x * 0.6f + y) - 95) / 22.0f);
            // The chance of a star is at most 5% on the band's centre line and falls linearly to
            // nothing at its edge.
            if (hash01(x, y, 102) < band * 0.05f)
                blend(p, x, y, rgb(220, 220, 255), 0.5f);
        }
    // The glow goes down first, then the moon disc, then the four darker spots. Each spot lies
    // wholly inside the radius-11 disc; for example, (120, 23) is 5 from the centre, plus radius 3
    // gives 8.
    glow(p, 124, 26, 46, rgb(90, 110, 170), 0.45f);
    fill_disc(p, 124, 26, 11, rgb(244, 240, 218));
    fill_disc(p, 120, 23, 3, rgb(214, 210, 190));
    fill_disc(p, 128, 30, 2.2f, rgb(220, 214, 194));
    fill_disc(p, 127, 21, 1.5f, rgb(222, 218, 198));
    fill_disc(p, 119, 31, 1.6f, rgb(226, 222, 202));
    // far holds one crest row per column, and it is read for every x below 0 to W-1.
    std::vector<int> far = ridge(p, 98, 9, 40, 105, rgb(28, 36, 82));
    for (int x = 0; x < W; x++)   // moonlight on the far crests
        blend(p, x, far[size_t(x)], rgb(120, 130, 190), 0.6f);
    // The near hills are drawn after the far crests are highlighted, so they cover both the far
    // hills and their highlight.
    ridge(p, 110, 6, 22, 106, rgb(16, 20, 52));
    // a few lit windows in the valley
    for (int i = 0; i < 9; i++) {
        // The windows fall between x 10 and about 150 and rows 112 to about 118; a hash of 0.5
        // gives (80, 115).
        int x = 10 + int(hash01(i, 0, 107) * 140), y = 112 + int(hash01(i, 1, 107) * 6);
        blend(p, x, y, rgb(255, 210, 120));
    }
    return p;
}

// Dusk: a banded sunset sun sinking behind layered purple hills.
Picture dusk()
{
    Picture p(W, H);
    vertical_gradient(p, 0, H,
                      {{0, rgb(36, 20, 72)}, {0.3f, rgb(110, 40, 112)}, {0.55f, rgb(226, 86, 96)},
                       {0.72f, rgb(255, 160, 84)}, {0.85f, rgb(255, 214, 130)}, {1, rgb(255, 230, 160)}});
    stars(p, 0, 30, 6, 201, 0.7f);
    // The glow is centred on the sun at (80, 82), which the loops below paint.
    glow(p, 80, 82, 60, rgb(255, 170, 90), 0.35f);
    // the sun, cut by thin bands of cloud towards the horizon
    for (int y = 58; y < 104; y++)
        for (int x = 56; x < 104; x++) {
            // This is the distance from the pixel's centre to the sun's centre. The 22-pixel
            // radius fits inside the 56..103 by 58..103 box.
            float d = std::hypot(x + 0.5f - 80, y + 0.5f - 82);
            // cover gives a one-pixel soft rim: 1 inside 21.5, 0.5 at exactly 22, and 0 beyond
            // 22.5.
            float cover = std::clamp(22 - d + 0.5f, 0.0f, 1.0f);
            if (cover <= 0)
                continue;
            // Below row 80 the cloud gaps widen downward. Row 85 is skipped alone, rows 90 and 91
            // together, and rows 95 to 97 as three.
            if (y > 80 && (y - 80) % 5 < 1 + (y - 80) / 8)
                continue;
            // The sun's colour runs from pale yellow at row 60 to red at row 104.
            Colour c = mix(rgb(255, 246, 170), rgb(255, 110, 110), (y - 60) / 44.0f);
            blend(p, x, y, c, cover);
        }
    // streaks of lit cloud
    for (int y = 18; y < 70; y++)
        for (int x = 0; x < W; x++) {
            // Dividing x by 40 but y only by 2.5 makes the noise change far faster down than
            // across, which draws long horizontal streaks.
            float n = fractal_noise(x / 40.0f, y / 2.5f, 203, 3);
            // Only noise above 0.6 shows, reaching full strength near 0.93. For example, n = 0.75
            // gives 0.45, which becomes 0.27 after the 0.6 factor.
            float a = std::clamp((n - 0.6f) * 3, 0.0f, 1.0f);
            blend(p, x, y, mix(rgb(255, 140, 150), rgb(255, 200, 150), y / 70.0f), a * 0.6f);
        }
    // a is the front-most crest row per column, used the same way as in night.
    std::vector<int> a = ridge(p, 94, 7, 36, 205, rgb(160, 62, 112));
    for (int x = 0; x < W; x++)
        blend(p, x, a[size_t(x)], rgb(255, 170, 140), 0.7f);
    // The two nearer ridges are drawn later and darker, each covering the one behind it.
    ridge(p, 103, 7, 24, 206, rgb(104, 38, 96));
    ridge(p, 112, 5, 16, 207, rgb(62, 24, 74));
    // birds
    const int birds[][2] = {{34, 40}, {40, 44}, {46, 38}, {118, 30}, {124, 34}};
    // Each bird is a three-pixel V: the body at (bx, by) and a wing pixel up one row on either
    // side.
    for (auto [bx, by] : birds) {
        blend(p, bx - 1, by - 1, rgb(50, 20, 60));
        blend(p, bx, by, rgb(50, 20, 60));
        blend(p, bx + 1, by - 1, rgb(50, 20, 60));
    }
    return p;
}

// Cave: layered rock, dripping stone and glowing crystals.
Picture cave()
{
    Picture p(W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            float n = fractal_noise(x / 18.0f, y / 18.0f, 301, 5);
            // Rock layers repeat roughly every 31 rows (2π × 5), bent up and down by as much as 30
            // rows times the noise.
            float strata = 0.5f + 0.5f * std::sin((y + n * 30) / 5.0f);
            // k scales the base rock colour; with n = 0.5 and strata = 0.5 it is exactly 1.0.
            float k = 0.5f + 0.8f * n + 0.2f * strata;
            p.at(x, y) = scale(rgb(46, 34, 38), k);
            // A crack is where a second noise field lies within 0.012 of 0.5. This traces thin
            // contour lines, which overwrite the rock rather than blend with it.
            if (std::fabs(fractal_noise(x / 20.0f, y / 20.0f, 302, 4) - 0.5f) < 0.012f)
                p.at(x, y) = rgb(24, 16, 20);   // cracks
        }
    // a distant, lighter chamber in the middle
    glow(p, 80, 62, 60, rgb(70, 60, 90), 0.6f);
    // pillars where roof and floor have met, lit on their left
    const float pillars[][3] = {{34, 7, 911}, {120, 9, 912}, {78, 4, 913}};
    // Each pillar entry is a centre x, a half-width and a seed, which is cast to uint32_t. Values
    // up to 913 are exact in float.
    for (const auto& pl : pillars) {
        for (int y = 0; y < H; y++) {
            // waist is 1 at the top and bottom rows and 0.55 at row 60, so a half-width of 7
            // narrows to 3.85 in the middle.
            float waist = 1 - 0.45f * std::sin(y / float(H) * 3.1416f);
            // The pillar shifts sideways by (noise - 0.5) × 6, a shift of 3 pixels for a noise
            // value of 0 or 1.
            float wobble = (fractal_noise(y / 10.0f, 0, uint32_t(pl[2]), 3) - 0.5f) * 6;
            float half = pl[1] * waist;
            // x0 and x1 are both inclusive edges, rounded to the nearest column.
            int x0 = int(std::lround(pl[0] + wobble - half)), x1 = int(std::lround(pl[0] + wobble + half));
            for (int x = x0; x <= x1; x++) {
                float shade = 0.8f + 0.5f * fractal_noise(x / 4.0f, y / 9.0f, uint32_t(pl[2]) + 3, 3);
                // Only the thin pillar at x 78 (half-width 4) takes the darker colour.
                Colour c = pl[1] < 5 ? rgb(58, 48, 62) : rgb(74, 60, 66);
                blend(p, x, y, scale(c, shade));
            }
            // The edges are drawn after the fill so they stay on top: lit on the left, shadowed on
            // the right.
            blend(p, x0, y, rgb(130, 110, 120), 0.8f);
            blend(p, x1, y, rgb(30, 22, 26), 0.8f);
        }
    }
    // stalactites and stalagmites
    for (int i = 0; i < 16; i++) {
        // Stalactites are spaced 10 apart from x 4, with up to 6 pixels of jitter; the last starts
        // near 154.
        float x = 4 + i * 10 + hash01(i, 0, 303) * 6;
        float len = 8 + hash01(i, 1, 303) * 22;
        float w = 3 + hash01(i, 2, 303) * 4;
        // The triangle hangs from the roof at y 0, 2w wide, with its tip at row len.
        fill_polygon(p, {x - w, 0, x + w, 0, x, len}, rgb(70, 56, 62));
        line(p, int(x - w), 0, int(x), int(len), rgb(110, 92, 100));
    }
    for (int i = 0; i < 12; i++) {
        // Stalagmites are spaced 13 apart, rising from the bottom row H to H - len.
        float x = 6 + i * 13 + hash01(i, 0, 304) * 6;
        float len = 6 + hash01(i, 1, 304) * 18;
        float w = 4 + hash01(i, 2, 304) * 5;
        fill_polygon(p, {x - w, float(H), x + w, float(H), x, H - len}, rgb(64, 50, 56));
        line(p, int(x), int(H - len), int(x - w), H, rgb(108, 88, 96));
    }
    // crystals: cyan and violet clusters of pointed prisms that light the rock around them
    struct Cluster {
        float x, y;
        Colour c;
    };
    const Cluster clusters[] = {{22, 116, rgb(90, 230, 255)}, {126, 118, rgb(200, 120, 255)},
                                {140, 2, rgb(90, 230, 255)}, {64, 118, rgb(120, 255, 200)},
                                {98, 2, rgb(200, 120, 255)}};
    // k numbers the prisms across all clusters (5 each), so every prism hashes differently. That
    // is why it lives outside the cluster loop.
    int k = 0;
    for (const Cluster& cl : clusters) {
        glow(p, cl.x, cl.y, 26, cl.c, 0.4f);
        // Clusters below row 60 sit on the floor, so their prisms point up (dir -1).
        float dir = cl.y > 60 ? -1.0f : 1.0f;   // grow up from the floor, down from the roof
        for (int j = 0; j < 5; j++, k++) {
            // The five prisms fan out. The middle one (j = 2) stands upright and the outer ones
            // lean about 0.56 radians, plus or minus 0.1 of jitter.
            float tilt = (j - 2) * 0.28f + (hash01(k, 0, 305) - 0.5f) * 0.2f;
            // The middle prism is longest: with a hash of 0.5 it is 11.5 long, and the outer two
            // are 7.5.
            float len = 7 + hash01(k, 1, 305) * 9 - std::fabs(j - 2.0f) * 2;
            float half = 1.6f + hash01(k, 2, 305);
            float bx = cl.x + (j - 2) * 2.5f;
            // (ux, uy) is a unit vector along the prism and (nx, ny) is perpendicular to it. The
            // body ends at (sx, sy), and the point extends 2 × half further, to (tx, ty).
            float ux = std::sin(tilt), uy = dir * std::cos(tilt);   // along the prism
            float nx = -uy, ny = ux;                              // across it
            float sx = bx + ux * len, sy = cl.y + uy * len;        // where the point starts
            float tx = bx + ux * (len + half * 2), ty = cl.y + uy * (len + half * 2);
            // The prism is split along its axis. The +n half is shaded to 65% and the −n half is
            // drawn full bright, with a white ridge line on top.
            fill_polygon(p, {bx + nx * half, cl.y + ny * half, sx + nx * half, sy + ny * half, tx, ty, bx, cl.y},
                         scale(cl.c, 0.65f));
            fill_polygon(p, {bx, cl.y, tx, ty, sx - nx * half, sy - ny * half, bx - nx * half, cl.y - ny * half},
                         cl.c);
            line(p, int(std::lround(bx)), int(std::lround(cl.y)), int(std::lround(tx)), int(std::lround(ty)),
                 rgb(255, 255, 255), 0.6f);
        }
    }
    return p;
}

// Sea: under the waves, with shafts of light, bubbles and swaying weed.
Picture sea()
{
    Picture p(W, H);
    vertical_gradient(p, 0, H, {{0, rgb(60, 190, 210)}, {0.45f, rgb(24, 110, 160)}, {1, rgb(10, 44, 96)}});
    // shafts of light from the surface
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Adding y × 0.35 to x makes each shaft lean as it descends.
            float u = x + y * 0.35f;
            // Two sines are summed, clipped at zero and cubed, so only their peaks survive as
            // narrow shafts.
            float shaft = std::pow(std::max(0.0f, std::sin(u / 9.0f) * 0.5f + std::sin(u / 23.0f) * 0.5f), 3.0f);
            // The shafts fade linearly with depth, to half strength at row 60.
            add_light(p, x, y, rgb(180, 240, 255), shaft * 0.28f * (1 - y / float(H)));
        }
    // the rippled surface seen from below
    for (int x = 0; x < W; x++) {
        // The sine sum lies within ±2.2, so h ranges from 0 to 4 rows; where h is 0 no row is
        // drawn.
        int h = 2 + int(std::lround(std::sin(x / 5.0f) * 1.2f + std::sin(x / 2.3f)));
        for (int y = 0; y < h; y++)
            blend(p, x, y, rgb(210, 250, 255), 0.75f);
    }
    // sand floor
    for (int x = 0; x < W; x++) {
        // The sand's top row is 110, moved by (noise - 0.5) × 10. Sand overwrites the water, so
        // weed drawn afterwards sits on top of it.
        int top = 110 + int(std::lround((fractal_noise(x / 30.0f, 0, 401, 3) - 0.5f) * 10));
        for (int y = top; y < H; y++)
            p.at(x, y) = mix(rgb(150, 140, 110), rgb(110, 104, 90), hash01(x, y, 402) * 0.5f + (y - top) * 0.04f);
    }
    // weed
    for (int i = 0; i < 9; i++) {
        // Each strand grows up from row 116 and is placed 18 apart with up to 8 pixels of jitter.
        float bx = 6 + i * 18 + hash01(i, 0, 403) * 8;
        float len = 20 + hash01(i, 1, 403) * 30;
        Colour c = hash01(i, 2, 403) < 0.5f ? rgb(40, 140, 90) : rgb(90, 150, 60);
        // Adding i to the sway phase keeps neighbouring strands from moving in step.
        for (int t = 0; t < int(len); t++) {
            float x = bx + std::sin(t / 6.0f + i) * 2.5f;
            int y = 116 - t;
            blend(p, int(x), y, c);
            // A darker second column makes each strand two pixels wide.
            blend(p, int(x) + 1, y, scale(c, 0.7f));
        }
    }
    // a small shoal swimming left
    const char* fish[3] = {".###.#", "######", ".###.#"};
    // The fish pattern is 6 by 3, with the tail in column 5 and the eye in column 1, so the fish
    // faces left. The top row is the lighter colour.
    for (int i = 0; i < 7; i++) {
        // fx spans 98 to about 142, so the rightmost pixel, fx + 5, stays inside the picture.
        int fx = 98 + int(hash01(i, 0, 404) * 44), fy = 38 + int(hash01(i, 1, 404) * 22);
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 6; c++)
                if (fish[r][c] == '#')
                    p.at(fx + c, fy + r) = r == 0 ? rgb(255, 200, 90) : rgb(236, 150, 50);
        p.at(fx + 1, fy + 1) = rgb(40, 30, 40);   // the eye
    }
    // bubbles
    for (int i = 0; i < 26; i++) {
        float bx = hash01(i, 0, 405) * W, by = 10 + hash01(i, 1, 405) * 100;
        float r = 0.8f + hash01(i, 2, 405) * 1.6f;
        // Bubbles with a radius below 1.3 become a single bright dot. Larger ones get a pale rim,
        // a darker inner disc 0.9 smaller and a highlight at the upper left.
        if (r < 1.3f) {
            blend(p, int(bx), int(by), rgb(220, 250, 255), 0.8f);
            continue;
        }
        fill_disc(p, bx, by, r, rgb(200, 245, 255), 0.5f);
        fill_disc(p, bx, by, r - 0.9f, rgb(60, 140, 180), 0.4f);
        blend(p, int(bx - r * 0.4f), int(by - r * 0.4f), rgb(255, 255, 255));
    }
    return p;
}

// Ice: a bright glacier under a pale sky, crevasses in cold blue.
Picture ice()
{
    Picture p(W, H);
    // The sky fills only rows 0 to 75; the glacier below replaces everything from row 76 down.
    vertical_gradient(p, 0, 76, {{0, rgb(120, 180, 232)}, {1, rgb(214, 236, 250)}});
    glow(p, 40, 20, 50, rgb(255, 255, 240), 0.5f);
    // jagged peaks, each lit on its left face and shaded on its right
    vertical_gradient(p, 76, H, {{0, rgb(214, 236, 250)}, {1, rgb(214, 236, 250)}});
    // Each peak entry is an x, a summit row and a half-base-width, with the base at row 78. The
    // first and last peaks run off the picture's edges.
    const float peaks[][3] = {{-6, 34, 30}, {26, 22, 34}, {58, 40, 26}, {86, 18, 38}, {122, 30, 30}, {152, 26, 28}};
    for (const auto& pk : peaks) {
        float px = pk[0], py = pk[1], half = pk[2];
        fill_polygon(p, {px - half, 78, px, py, px + half, 78}, rgb(240, 246, 255));
        // The shaded face is a triangle from the summit to the base between px + 0.2 × half and px
        // + half, drawn over the pale one.
        fill_polygon(p, {px, py, px + half, 78, px + half * 0.2f, 78}, rgb(174, 204, 236));
        // snow ribs down the shaded face
        line(p, int(px), int(py), int(px + half * 0.45f), 78, rgb(214, 230, 248));
    }
    // The haze grows from nothing at row 50 to 0.58 at row 77.
    for (int y = 50; y < 78; y++)   // haze at the foot of the range
        for (int x = 0; x < W; x++)
            blend(p, x, y, rgb(224, 240, 252), (y - 50) / 28.0f * 0.6f);
    // the glacier: a wall of ice with blue crevasses
    for (int y = 76; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Dividing x by 6 but y by 40 makes the noise change fast across and slowly down,
            // which gives vertical crevasses.
            float n = fractal_noise(x / 6.0f, y / 40.0f, 502, 3);
            Colour c = mix(rgb(226, 242, 252), rgb(150, 196, 232), (y - 76) / 44.0f);
            // Noise above 0.62 blends toward deep blue, reaching full blue at 0.82.
            if (n > 0.62f)
                c = mix(c, rgb(90, 150, 210), std::min(1.0f, (n - 0.62f) * 5));
            // The glacier overwrites rows 76 and 77, where the peaks' bases ended.
            p.at(x, y) = c;
        }
    // The white line marks the glacier's top edge.
    for (int x = 0; x < W; x++)
        p.at(x, 76) = rgb(255, 255, 255);
    // drifting snow
    for (int i = 0; i < 70; i++) {
        int x = int(hash01(i, 0, 503) * W), y = int(hash01(i, 1, 503) * H);
        blend(p, x, y, rgb(255, 255, 255), 0.9f);
    }
    return p;
}

// Desert: dunes under a hot sky, a far mesa and a white sun.
Picture desert()
{
    Picture p(W, H);
    // The sky ends at row 72, where the mesas and dunes meet it.
    vertical_gradient(p, 0, 72, {{0, rgb(60, 130, 210)}, {0.6f, rgb(150, 196, 232)}, {1, rgb(250, 228, 180)}});
    // The ground below is one solid sand colour, because both stops are the same.
    vertical_gradient(p, 72, H, {{0, rgb(250, 228, 180)}, {1, rgb(250, 228, 180)}});
    glow(p, 36, 24, 40, rgb(255, 250, 220), 0.6f);
    fill_disc(p, 36, 24, 7, rgb(255, 255, 236));
    // the mesas
    fill_polygon(p, {96, 72, 102, 52, 128, 52, 134, 72}, rgb(206, 130, 96));
    fill_polygon(p, {116, 52, 128, 52, 134, 72, 122, 72}, rgb(170, 98, 76));
    fill_polygon(p, {136, 72, 140, 60, 152, 60, 156, 72}, rgb(196, 124, 92));
    fill_polygon(p, {10, 72, 14, 62, 26, 62, 30, 72}, rgb(214, 150, 110));
    // dunes, far to near: each a long lit windward slope on the left and a short, steep slip face
    // in shadow on the right of its sharp crest
    struct Hump {
        // crest is the peak column; left and right are how far the hump reaches on each side.
        float crest, height, left, right;
    };
    struct Dune {
        float base;
        Colour lit, shade;
        std::vector<Hump> humps;
    };
    // The dunes go from far to near. The last base, 124, lies below the picture, so only its humps
    // show: a hump 14 high puts its crest at row 110.
    const Dune dunes[] = {
        {80, rgb(246, 216, 164), rgb(226, 188, 136), {{20, 8, 40, 14}, {70, 6, 30, 12}, {150, 9, 44, 16}}},
        {94, rgb(244, 202, 140), rgb(212, 162, 104), {{44, 14, 50, 18}, {112, 12, 40, 16}, {180, 10, 40, 14}}},
        {110, rgb(238, 186, 118), rgb(196, 136, 82), {{8, 16, 40, 18}, {86, 20, 62, 22}, {150, 12, 40, 18}}},
        {124, rgb(230, 172, 102), rgb(182, 120, 70), {{40, 14, 60, 20}, {126, 16, 50, 22}}},
    };
    for (const Dune& d : dunes)
        for (int x = 0; x < W; x++) {
            // best is the tallest hump over this column, and lit records whether that hump's left,
            // windward side is the one here. Columns with no hump keep best at 0 and stay lit.
            float best = 0;
            bool lit = true;
            for (const Hump& h : d.humps) {
                float dx = x + 0.5f - h.crest;
                // u is 1 at the crest and falls to 0 at crest - left or crest + right. For
                // example, crest 44 with left 50 gives u = 0.51 at x = 19.
                float u = dx < 0 ? 1 + dx / h.left : 1 - dx / h.right;
                if (u <= 0)
                    continue;
                // The 1.6 power makes the windward slope long and concave, and the 0.8 power makes
                // the slip face steep. Continuing the example, 14 × 0.51^1.6 ≈ 4.8.
                float rise = h.height * (dx < 0 ? std::pow(u, 1.6f) : std::pow(u, 0.8f));
                if (rise > best) {
                    best = rise;
                    lit = dx < 0;
                }
            }
            int top = int(std::lround(d.base - best));
            // Each dune overwrites everything from its top to the bottom, so nearer dunes hide the
            // farther ones.
            for (int y = std::max(top, 0); y < H; y++) {
                // The colour darkens toward shade by at most 40%, reached 24 rows below the crest.
                float depth = std::min(1.0f, (y - top) / 24.0f);
                Colour c = mix(lit ? d.lit : d.shade, d.shade, depth * 0.4f);
                // A per-pixel grain of ±3% keeps the sand from looking flat.
                p.at(x, y) = scale(c, 0.97f + hash01(x, y, 601) * 0.06f);
            }
            if (lit)
                blend(p, x, top, rgb(255, 244, 210), 0.7f);
        }
    // a cactus
    fill_rect(p, 140, 96, 3, 16, rgb(70, 120, 60));
    fill_rect(p, 136, 100, 2, 6, rgb(70, 120, 60));
    fill_rect(p, 136, 104, 4, 2, rgb(70, 120, 60));
    fill_rect(p, 145, 98, 2, 6, rgb(70, 120, 60));
    fill_rect(p, 143, 102, 3, 2, rgb(70, 120, 60));
    for (int y = 96; y < 112; y++)
        blend(p, 140, y, rgb(120, 170, 90));
    return p;
}

// Volcano: a glowing cone under a sky of ash, with lava running down its sides.
Picture volcano()
{
    Picture p(W, H);
    vertical_gradient(p, 0, H, {{0, rgb(28, 12, 18)}, {0.5f, rgb(84, 24, 26)}, {0.8f, rgb(170, 56, 28)}, {1, rgb(120, 40, 24)}});
    // ash clouds
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < W; x++) {
            float n = fractal_noise(x / 22.0f, y / 10.0f, 701, 4);
            // Ash appears where the noise passes 0.45 and is full near 0.9.
            float a = std::clamp((n - 0.45f) * 2.2f, 0.0f, 1.0f);
            // The ash warms toward (80, 40) and reaches its plain colour 60 pixels from there.
            Colour ash = mix(rgb(60, 40, 44), rgb(150, 70, 50), std::clamp(1 - std::hypot(x - 80.0f, y - 40.0f) / 60, 0.0f, 1.0f));
            blend(p, x, y, ash, a * 0.85f);
        }
    glow(p, 80, 44, 50, rgb(255, 110, 40), 0.6f);
    // the cone
    fill_polygon(p, {-10, 120, 66, 46, 94, 46, 170, 120}, rgb(48, 26, 30));
    fill_polygon(p, {80, 46, 94, 46, 170, 120, 110, 120}, rgb(36, 20, 24));
    // lava rivers
    for (int r = 0; r < 4; r++) {
        // The four rivers start at x 70, 77, 84 and 91. The (r - 1.5) × 0.35 term adds a steady
        // lean that spreads them apart: about half a pixel per row outward for the outer two.
        float x = 70 + r * 7;
        for (int y = 47; y < H; y++) {
            x += std::sin(y / (5.0f + r) + r * 2) * 0.7f + (r - 1.5f) * 0.35f;
            // heat is 1 at the crater and falls to 0.2 on the last row, so the lava turns from
            // yellow to red as it runs.
            float heat = 1 - (y - 47) / 90.0f;
            Colour c = mix(rgb(200, 40, 10), rgb(255, 200, 60), heat);
            blend(p, int(x), y, c);
            // Only the even rivers are two pixels wide.
            if (r % 2 == 0)
                blend(p, int(x) + 1, y, c, 0.7f);
            add_light(p, int(x) - 1, y, rgb(255, 80, 20), 0.25f);
            add_light(p, int(x) + 2, y, rgb(255, 80, 20), 0.25f);
        }
    }
    // the crater's fire
    fill_polygon(p, {68, 47, 92, 47, 86, 44, 74, 44}, rgb(255, 190, 70));
    // embers in the air
    for (int i = 0; i < 60; i++) {
        // t sets both the height and the spread of an ember. At t = 0 it sits at the crater; at t
        // = 1 it is near the top and up to 40 pixels to either side.
        float t = hash01(i, 0, 702);
        int x = int(80 + (hash01(i, 1, 702) - 0.5f) * (10 + t * 70));
        int y = int(44 - t * 40 + hash01(i, 2, 702) * 6);
        blend(p, x, y, hash01(i, 3, 702) < 0.5f ? rgb(255, 200, 80) : rgb(255, 110, 30));
    }
    return p;
}

// Forest: pines in layers of morning mist.
Picture forest()
{
    Picture p(W, H);
    vertical_gradient(p, 0, H, {{0, rgb(176, 206, 206)}, {0.5f, rgb(236, 232, 206)}, {1, rgb(244, 226, 196)}});
    glow(p, 112, 44, 40, rgb(255, 240, 200), 0.6f);
    fill_disc(p, 112, 44, 8, rgb(255, 248, 226));
    struct Layer {
        float base;
        Colour c;
        uint32_t seed;
        float tree;
    };
    // The layers go from far to near. The farther ones are higher, paler and have shorter trees,
    // and each is covered by the ones drawn later.
    const Layer layers[] = {{66, rgb(160, 190, 180), 801, 10},
                            {80, rgb(116, 158, 140), 802, 14},
                            {96, rgb(70, 116, 96), 803, 18},
                            {114, rgb(38, 74, 60), 804, 24}};
    for (const Layer& l : layers) {
        // The ridge fills the ground under the trees, starting at the trees' base row.
        ridge(p, l.base + 6, 3, 30, l.seed, l.c);
        // Starting at -4 and running to W + 4 ensures trees cover both edges.
        int x = -4;
        int i = 0;
        while (x < W + 4) {
            // A tree's height is 0.7 to 1.3 times the layer's tree size.
            float h = l.tree * (0.7f + hash01(i, 0, l.seed) * 0.6f);
            float w = h * 0.32f;
            float top = l.base - h + hash01(i, 1, l.seed) * 5;
            fill_polygon(p, {x - w, l.base + 6, float(x), top, x + w, l.base + 6}, l.c);
            // The step to the next tree is about 1.4 times its half-width plus 1 to 3 pixels. A
            // 14-high tree (half-width 4.48) steps 7 to 9, so the trees overlap; the +1 keeps the
            // step positive.
            x += int(w * 1.4f) + 1 + int(hash01(i, 2, l.seed) * 3);
            i++;
        }
        // morning mist over the layer just drawn
        for (int y = 0; y < H; y++)
            for (int xx = 0; xx < W; xx++) {
                float n = fractal_noise(xx / 30.0f, y / 6.0f, l.seed + 50, 3);
                // The mist peaks four rows below the layer's base and vanishes 9 rows away from
                // there. Each layer's mist lies over that layer but behind the nearer ones.
                float mist = std::clamp(1 - std::fabs(y - (l.base + 4)) / 9.0f, 0.0f, 1.0f) * n;
                blend(p, xx, y, rgb(248, 244, 232), mist * 0.55f);
            }
    }
    return p;
}


// Space: a nebula of rose and teal gas, dense stars and a ringed planet.
Picture space()
{
    Picture p(W, H);
    vertical_gradient(p, 0, H, {{0, rgb(8, 6, 22)}, {1, rgb(16, 10, 36)}});
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            float a = fractal_noise(x / 34.0f, y / 26.0f, 901, 5);
            float b = fractal_noise(x / 28.0f + 7, y / 30.0f, 902, 5);
            // diag limits the rose gas to a band where x - 1.1y is near 30, such as (96, 60), and
            // it fades to nothing 90 units away.
            float diag = std::clamp(1 - std::fabs((x - y * 1.1f) - 30) / 90.0f, 0.0f, 1.0f);
            // Gas below its threshold adds nothing. For example, a = 0.75 gives (0.4 × 1.8)² ≈
            // 0.52.
            add_light(p, x, y, rgb(190, 60, 150), std::pow(std::max(0.0f, a - 0.35f) * 1.8f, 2.0f) * diag);
            add_light(p, x, y, rgb(40, 150, 170), std::pow(std::max(0.0f, b - 0.45f) * 1.8f, 2.0f));
        }
    stars(p, 0, H, 16, 903, 1.0f);
    glow(p, 118, 34, 18, rgb(255, 220, 240), 0.5f);   // a bright young star in the gas
    fill_disc(p, 118, 34, 1.2f, rgb(255, 255, 255));
    // the planet, lit from the upper right, with bands
    const float px = 40, py = 84, pr = 17;
    // ring draws one half of the ring. A point with sin t > 0 falls below the planet's centre, on
    // the near side.
    auto ring = [&](bool front) {
        // A step of 0.004 gives about 1570 angles, times 12 radii each.
        for (float t = 0; t < 6.2832f; t += 0.004f) {
            bool near_half = std::sin(t) > 0;
            if (near_half != front)
                continue;
            for (float r = 24; r < 30; r += 0.5f) {
                int x = int(std::lround(px + std::cos(t) * r));
                // The ellipse is squashed to 0.28 of its height and tilted by the -cos × 0.12
                // term.
                int y = int(std::lround(py + std::sin(t) * r * 0.28f - std::cos(t) * r * 0.12f));
                // The inner radii, 24 to 25.5, are paler than the outer ones.
                Colour c = r < 26 ? rgb(230, 200, 160) : rgb(190, 150, 120);
                blend(p, x, y, c, 0.8f);
            }
        }
    };
    // The far half is drawn before the planet so the planet hides it; the near half is drawn
    // afterwards so it crosses the planet.
    ring(false);
    for (int y = int(py - pr - 1); y <= int(py + pr + 1); y++)
        for (int x = int(px - pr - 1); x <= int(px + pr + 1); x++) {
            // dx and dy are measured in planet radii, so d2 > 1 is outside the disc.
            float dx = (x + 0.5f - px) / pr, dy = (y + 0.5f - py) / pr;
            float d2 = dx * dx + dy * dy;
            if (d2 > 1)
                continue;
            // sqrt(1 - d2) is the sphere's height, and the weights favour the upper right. The
            // centre gets 0.25 + 0.9 × 0.6 = 0.79, clamped to between 0.1 and 1.
            float light = std::clamp(0.25f + 0.9f * (dx * 0.6f - dy * 0.5f + std::sqrt(1 - d2) * 0.6f), 0.1f, 1.0f);
            // The bands follow dy and are roughened by the noise, which keeps them from being
            // perfectly straight.
            float band = 0.5f + 0.5f * std::sin(dy * 9 + fractal_noise(x / 6.0f, y / 2.0f, 904, 2) * 2);
            Colour c = mix(rgb(210, 140, 90), rgb(240, 210, 160), band);
            p.at(x, y) = scale(c, light);
        }
    ring(true);
    // A smaller, paler disc up and to the left gives the moon a lit side.
    fill_disc(p, 140, 98, 3.5f, rgb(150, 160, 180));   // its moon
    fill_disc(p, 139, 97, 2.2f, rgb(200, 206, 220));
    return p;
}

// Aurora: green and violet curtains over dark peaks and a frozen lake that mirrors them.
Picture aurora()
{
    Picture p(W, H);
    // The sky stops at row 90; the lake mirrors it below.
    vertical_gradient(p, 0, 90, {{0, rgb(4, 10, 28)}, {1, rgb(14, 40, 64)}});
    stars(p, 0, 90, 10, 1001, 0.9f);
    // curtains: vertical rays hanging from a wavy top edge
    for (int x = 0; x < W; x++) {
        // The curtains' top edge wanders about 18 ± 16 rows, plus up to 8 rows of noise.
        float top = 18 + 10 * std::sin(x / 21.0f) + 6 * std::sin(x / 7.3f + 1) + fractal_noise(x / 9.0f, 0, 1002, 3) * 8;
        float rays = 0.45f + 0.55f * fractal_noise(x / 2.2f, 0, 1003, 2);
        float strength = 0.5f + 0.5f * std::sin(x / 30.0f + 0.8f);
        for (int y = 0; y < 90; y++) {
            float u = (y - top) / 40.0f;   // 0 at the top edge, 1 at the hem
            // Drawing starts 3.2 rows (0.08 × 40) above the top edge and stops 40 rows below it.
            if (u < -0.08f || u > 1)
                continue;
            // The light fades in over those 3.2 rows above the edge, then decays as (1 - u)^1.6
            // down to the hem.
            float a = (u < 0 ? 1 + u / 0.08f : std::pow(1 - u, 1.6f)) * rays * strength;
            // The top edge is violet: at u = -0.08 the mix is 0.58. By u = 0.017 it is pure green.
            Colour c = mix(rgb(80, 255, 150), rgb(170, 90, 230), std::clamp(-u * 6 + 0.1f, 0.0f, 1.0f));
            // Below the middle the curtains shift toward teal, by up to 0.675 at the hem.
            if (u > 0.55f)
                c = mix(c, rgb(60, 200, 200), (u - 0.55f) * 1.5f);
            add_light(p, x, y, c, a * 0.95f);
        }
    }
    // mountains with snow on their lit crests
    std::vector<int> top = ridge(p, 74, 16, 22, 1004, rgb(20, 32, 54), 5);
    // Snow covers the three rows from each crest down, at 0.6, 0.4 and 0.2.
    for (int x = 0; x < W; x++)
        for (int k = 0; k < 3; k++)
            blend(p, x, top[size_t(x)] + k, rgb(170, 200, 220), 0.6f - k * 0.2f);
    // the frozen lake: the sky mirrored, darker, with cracks of light
    for (int y = 90; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Rows are mirrored about row 89: row 90 reads row 88 and row 119 reads row 59. This
            // must run after the curtains and mountains so they appear in the reflection.
            int src = 2 * 89 - y;
            Colour c = src >= 0 ? p.at(x, src) : rgb(10, 20, 40);
            c = mix(scale(c, 0.55f), rgb(30, 50, 80), 0.35f);
            // Using x / 3 makes three neighbouring columns share one hash, so the cracks are short
            // horizontal dashes.
            if (hash01(x / 3, y, 1005) < 0.03f)
                c = mix(c, rgb(200, 230, 250), 0.4f);
            p.at(x, y) = c;
        }
    // The shoreline row is brightened last, over the mirrored lake.
    for (int x = 0; x < W; x++)
        p.at(x, 90) = mix(p.at(x, 90), rgb(180, 210, 230), 0.5f);
    return p;
}

} // namespace

// Each picture is painted fresh and paired with the file name the level scripts give for it, such
// as "night.bmp".
std::vector<std::pair<std::string, Picture>> paint_level_pictures()
{
    std::vector<std::pair<std::string, Picture>> out;
    out.emplace_back("night.bmp", night());
    out.emplace_back("dusk.bmp", dusk());
    out.emplace_back("cave.bmp", cave());
    out.emplace_back("sea.bmp", sea());
    out.emplace_back("ice.bmp", ice());
    out.emplace_back("desert.bmp", desert());
    out.emplace_back("volcano.bmp", volcano());
    out.emplace_back("forest.bmp", forest());
    out.emplace_back("space.bmp", space());
    out.emplace_back("aurora.bmp", aurora());
    return out;
}
