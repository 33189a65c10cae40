// The game's pictures: title, menu backdrop, HUD bar, keyboard keys and one picture per level mood.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets.h"
#include "bmp.h"
#include "level_pictures.h"
#include "paint.h"

namespace {

// Pixel value 12 on a 16-bit screen (red 0, green 0, blue 12 in both RGB565 and RGB555): the HUD
// bar leaves the playfield untouched where it has this colour.
const Colour hud_transparent = rgb(0, 0, 99);

void save(const std::string& dir, const std::string& name, Picture& p)
{
    snap_to_rgb565(p);
    write_bmp24(dir + "/Images/" + name, p);
}

// Draws the ship's outline (the game's own nine-point arrow) pointing up, `size` pixels per unit.
void draw_ship_outline(Picture& p, float cx, float cy, float size, Colour c)
{
    const float pts[9][2] = {{6, 0}, {-6, 6}, {-2, 1}, {-2, 0}, {0, 0}, {-6, 0}, {-2, 0}, {-2, -1}, {-6, -6}};
    for (int i = 0; i < 9; i++) {
        const float* a = pts[i];
        const float* b = pts[(i + 1) % 9];
        // pointing along +x in ship space; turned a quarter so that +x is up the picture
        line(p, int(std::lround(cx + a[1] * size)), int(std::lround(cy - a[0] * size)),
             int(std::lround(cx + b[1] * size)), int(std::lround(cy - b[0] * size)), c);
    }
}

// A rock built of outlined blocks, the way the game's landscape is built.
void block(Picture& p, int x, int y, int w, int h, Colour fill, Colour edge, Colour rim)
{
    fill_rect(p, x, y, w, h, fill);
    for (int i = x; i < x + w; i++) {
        blend(p, i, y, rim);
        blend(p, i, y + h - 1, edge);
    }
    for (int j = y + 1; j < y + h; j++) {
        blend(p, x, j, edge);
        blend(p, x + w - 1, j, edge);
    }
}

// A wall of blocks along the left (or right) edge from row `top` down; each block a little wider than
// the one above on average, with jitter so the face looks weathered.
void cliff(Picture& p, bool right, int top, int min_width, int max_width, uint32_t seed, Colour fill, Colour edge,
           Colour rim)
{
    int y = top;
    int i = 0;
    while (y < p.height) {
        int h = 5 + int(hash01(i, 0, seed) * 6);
        float grow = float(y - top) / float(p.height - top);
        int w = min_width + int(grow * float(max_width - min_width)) + int((hash01(i, 1, seed) - 0.5f) * 10);
        w = std::max(w, 4);
        int x = right ? p.width - w + 2 : -2;
        block(p, x, y, w, h + 1, fill, edge, rim);
        if (hash01(i, 2, seed) < 0.35f) {   // a loose boulder on the ledge
            int bw = 3 + int(hash01(i, 3, seed) * 5);
            int bx = right ? x - bw + 1 : x + w - 1;
            block(p, bx, y + 1, bw, 3 + int(hash01(i, 4, seed) * 3), fill, edge, rim);
        }
        y += h;
        i++;
    }
}

void title_lettering(Picture& p, const std::string& word, int top, int cell)
{
    int total = 0;
    for (char ch : word) {
        int w = 0;
        big_glyph(ch, &w);
        total += w * cell + cell;
    }
    total -= cell;
    int left = (p.width - total) / 2;

    std::vector<uint8_t> mask(size_t(p.width * p.height), 0);
    auto in = [&](int x, int y) { return p.inside(x, y) && mask[size_t(y * p.width + x)] != 0; };
    int x = left;
    for (char ch : word) {
        int w = 0;
        const char* const* rows = big_glyph(ch, &w);
        auto cell_on = [&](int c, int r) { return c >= 0 && r >= 0 && c < w && r < 7 && rows[r][c] == '#'; };
        for (int r = 0; r < 7; r++)
            for (int c = 0; c < w; c++) {
                if (!cell_on(c, r))
                    continue;
                for (int j = 0; j < cell; j++)
                    for (int i = 0; i < cell; i++) {
                        // soften outer corners: drop the corner pixel where both neighbours are empty
                        bool top_edge = j == 0 && !cell_on(c, r - 1), bottom_edge = j == cell - 1 && !cell_on(c, r + 1);
                        bool left_edge = i == 0 && !cell_on(c - 1, r), right_edge = i == cell - 1 && !cell_on(c + 1, r);
                        if ((top_edge || bottom_edge) && (left_edge || right_edge))
                            continue;
                        int px = x + c * cell + i, py = top + r * cell + j;
                        if (p.inside(px, py))
                            mask[size_t(py * p.width + px)] = 1;
                    }
            }
        x += w * cell + cell;
    }
    // shadow, then outline, then the face
    for (int y = 0; y < p.height; y++)
        for (int xx = 0; xx < p.width; xx++)
            if (!in(xx, y) && in(xx - 2, y - 2))
                blend(p, xx, y, rgb(20, 8, 30), 0.6f);
    for (int y = 0; y < p.height; y++)
        for (int xx = 0; xx < p.width; xx++) {
            if (in(xx, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    near = near || in(xx + dx, y + dy);
            if (near)
                p.at(xx, y) = rgb(36, 14, 44);
        }
    int height = 7 * cell;
    for (int y = top; y < top + height; y++)
        for (int xx = 0; xx < p.width; xx++) {
            if (!in(xx, y))
                continue;
            float t = float(y - top) / float(height - 1);
            Colour face = gradient_at({{0, rgb(255, 244, 150)}, {0.5f, rgb(255, 196, 70)}, {1, rgb(240, 96, 40)}}, t);
            if (!in(xx, y - 1))
                face = mix(face, rgb(255, 255, 235), 0.75f);
            else if (!in(xx, y + 1))
                face = mix(face, rgb(150, 40, 30), 0.5f);
            p.at(xx, y) = face;
        }
}

Picture make_title()
{
    Picture p(160, 120);
    vertical_gradient(p, 0, 120,
                      {{0, rgb(12, 10, 44)}, {0.4f, rgb(58, 30, 96)}, {0.7f, rgb(170, 70, 100)}, {1, rgb(255, 160, 90)}});
    stars(p, 0, 50, 14, 11, 1.0f);
    stars(p, 50, 80, 8, 12, 0.4f);
    glow(p, 80, 130, 80, rgb(255, 150, 90), 0.35f);
    Picture sky = p;   // kept to fill the crater the exhaust cut
    for (int y = 8; y < 36; y++)   // no stars behind the lettering: they would look like flecks in it
        for (int x = 8; x < 152; x++)
            p.at(x, y) = sky.at(0, y);

    // far hills in the dawn haze
    ridge(p, 104, 7, 30, 21, rgb(110, 48, 96));
    ridge(p, 112, 5, 18, 22, rgb(70, 30, 74));

    // two cliff walls of stacked blocks, lit from the dawn below
    Colour fill = rgb(52, 28, 66), edge = rgb(100, 52, 96), rim = rgb(255, 150, 100);
    cliff(p, false, 40, 12, 30, 401, fill, edge, rim);
    cliff(p, true, 34, 10, 34, 402, fill, edge, rim);
    // a floating ledge the ship has just blasted through
    block(p, 40, 106, 30, 6, fill, edge, rim);
    block(p, 90, 105, 32, 7, fill, edge, rim);
    block(p, 56, 111, 48, 9, fill, edge, rim);
    for (int y = 104; y < 118; y++)   // the crater the exhaust cut
        for (int x = 66; x < 94; x++) {
            float d = std::hypot((x + 0.5f - 80) / 11.0f, (y + 0.5f - 104) / 8.0f);
            if (d < 1 - hash01(x, y, 5) * 0.2f)
                p.at(x, y) = sky.at(x, y);
        }

    // the exhaust plume: a cone of sparks cooling from yellow to red
    const Colour sparks[] = {rgb(255, 255, 153), rgb(255, 255, 51), rgb(255, 204, 0), rgb(255, 153, 0),
                             rgb(255, 102, 0), rgb(204, 0, 0)};
    glow(p, 80, 88, 16, rgb(255, 190, 90), 0.35f);
    for (int i = 0; i < 150; i++) {
        float t = std::sqrt(hash01(i, 1, 77));
        float spread = (hash01(i, 2, 77) - 0.5f) * (2 + t * 26);
        int x = int(std::lround(80 + spread));
        int y = int(std::lround(84 + t * 22));
        int shade = std::min(5, int(t * 4.5f + hash01(i, 3, 77) * 2));
        blend(p, x, y, sparks[shade]);
    }
    // chips thrown off the rock
    for (int i = 0; i < 16; i++) {
        int x = 60 + int(hash01(i, 4, 78) * 40), y = 92 + int(hash01(i, 5, 78) * 12);
        blend(p, x, y, rgb(120, 70, 110));
    }
    draw_ship_outline(p, 80, 77, 1.0f, rgb(255, 255, 220));
    blend(p, 80, 77, rgb(255, 0, 0));

    title_lettering(p, "CLIFFHOP", 11, 3);
    std::string tag = "THRUST IS YOUR ONLY WEAPON";
    small_text(p, (160 - small_text_width(tag)) / 2 + 1, 41, tag, rgb(20, 8, 30), 0.7f);
    small_text(p, (160 - small_text_width(tag)) / 2, 40, tag, rgb(255, 214, 170));
    return p;
}

// The menu backdrop: a pale, calm sky so that black menu text reads anywhere on the right.
Picture make_menu_backdrop()
{
    Picture p(160, 120);
    vertical_gradient(p, 0, 120, {{0, rgb(196, 222, 244)}, {0.6f, rgb(232, 238, 244)}, {1, rgb(250, 240, 224)}});
    // soft clouds
    for (int y = 0; y < 90; y++)
        for (int x = 0; x < 160; x++) {
            float n = fractal_noise(x / 26.0f, y / 9.0f, 31, 4);
            float a = std::clamp((n - 0.52f) * 3.0f, 0.0f, 1.0f) * 0.8f;
            blend(p, x, y, rgb(255, 255, 255), a);
        }
    // far, faint mountains
    std::vector<int> top = ridge(p, 104, 8, 34, 41, rgb(214, 220, 236));
    for (int x = 0; x < 160; x++)
        blend(p, x, top[size_t(x)], rgb(240, 244, 252));
    ridge(p, 114, 4, 20, 42, rgb(226, 224, 230));
    // a pale cliff on the left, built of overlapping outlined blocks like the game's landscape and
    // gnawed at its face, clear of the cursor column
    Picture sky = p;
    auto face = [](int y) { return 10 + (y * 18) / 120 + int(std::lround(3 * std::sin(y / 9.0f))); };
    Colour fill = rgb(214, 210, 228), edge = rgb(178, 172, 202);
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < 70; i++) {
            int y = int(hash01(i, pass, 421) * 124) - 4;
            int w = pass == 0 ? 8 + int(hash01(i, 2, 421) * 20) : 3 + int(hash01(i, 2, 421) * 6);
            int h = pass == 0 ? 3 + int(hash01(i, 3, 421) * 5) : 8 + int(hash01(i, 3, 421) * 18);
            int x = int(hash01(i, 4, 421) * float(face(y) + 4)) - 6;
            for (int yy = y; yy < y + h; yy++)
                for (int xx = x; xx < x + w; xx++) {
                    if (!p.inside(xx, yy) || xx > face(yy))
                        continue;
                    bool rim = xx == x || xx == x + w - 1 || yy == y || yy == y + h - 1 || xx == face(yy);
                    p.at(xx, yy) = rim ? edge : fill;
                }
        }
    for (int y = 0; y < 120; y++)   // the whole column below the top is rock, under the blocks
        for (int x = 0; x <= face(y) && x < 160; x++)
            if (p.at(x, y).r == sky.at(x, y).r && p.at(x, y).g == sky.at(x, y).g && y > 6)
                p.at(x, y) = mix(fill, sky.at(x, y), 0.35f);
    for (int i = 0; i < 60; i++) {   // bites taken out of the face, and the chips they threw off
        int y = int(hash01(i, 0, 422) * 120);
        int x = face(y) - int(hash01(i, 1, 422) * 4);
        if (p.inside(x, y))
            p.at(x, y) = sky.at(x, y);
        blend(p, face(y) + 2 + int(hash01(i, 2, 422) * 6), y, edge, 0.6f);
    }
    return p;
}

// One icon of the HUD bar, 11 x 11, '#' in the icon colour and 'o' in its dark outline colour.
void icon(Picture& p, int x, int y, const char* const rows[11], Colour c, Colour dark)
{
    for (int r = 0; r < 11; r++)
        for (int i = 0; i < 11; i++) {
            char ch = rows[r][i];
            if (ch == '#')
                p.at(x + i, y + r) = c;
            else if (ch == 'o')
                p.at(x + i, y + r) = dark;
        }
}

// The HUD bar: only its top 15 rows show, blended half over the playfield.
Picture make_bottom_bar()
{
    Picture p(320, 22);
    vertical_gradient(p, 0, 22, {{0, rgb(250, 252, 255)}, {0.6f, rgb(222, 230, 242)}, {1, rgb(200, 210, 228)}});
    for (int x = 0; x < 320; x++) {
        p.at(x, 0) = rgb(52, 64, 96);
        p.at(x, 1) = rgb(255, 255, 255);
    }
    // the field panels: a touch whiter behind the digits, framed by a soft line; each holds its
    // field's widest number (the height's six digits included)
    const int panels[5][2] = {{16, 50}, {78, 130}, {162, 186}, {214, 230}, {268, 319}};
    for (const auto& panel : panels) {
        for (int y = 3; y < 14; y++)
            for (int x = panel[0]; x < panel[1]; x++)
                p.at(x, y) = mix(p.at(x, y), rgb(255, 255, 255), 0.7f);
        for (int x = panel[0]; x < panel[1]; x++)
            p.at(x, 14) = rgb(176, 186, 208);
    }
    // separators between the fields
    for (int sx : {58, 140, 194, 246})
        for (int y = 3; y < 14; y++) {
            p.at(sx, y) = rgb(150, 162, 190);
            p.at(sx + 1, y) = rgb(255, 255, 255);
        }
    // rounded top corners: there the playfield shows through untouched
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {319, 0}, {318, 0}, {317, 0}, {319, 1}})
        p.at(x, y) = hud_transparent;

    const char* flag[11] = {"oo.........", "o#ooooo....", "o#######o..", "o########o.", "o#######o..",
                            "o#ooooo....", "o#o........", "o#o........", "o#o........", "o#o........",
                            "ooo........"};
    const char* arrow[11] = {".....o.....", "....o#o....", "...o###o...", "..o#####o..", ".o#######o.",
                             "oooo###oooo", "...o###o...", "...o###o...", "...o###o...", "...o###o...",
                             "...ooooo..."};
    const char* clock[11] = {"...ooooo...", "..o#####o..", ".o###o###o.", "o####o####o", "o####o####o",
                             "o####oo###o", "o#######o#o", "o#########o", ".o#######o.", "..o#####o..",
                             "...ooooo..."};
    const char* ship[11] = {".....o.....", ".....o.....", "....o#o....", "....o#o....", "...o###o...",
                            "...o###o...", "..o#####o..", "..o##o##o..", ".o##o.o##o.", ".o#o...o#o.",
                            "ooo.....ooo"};
    const char* star[11] = {".....o.....", "....o#o....", "....o#o....", "oooo###oooo", "o#########o",
                            ".o#######o.", "..o#####o..", "..o##o##o..", ".o##o.o##o.", ".o#o...o#o.",
                            ".oo.....oo."};
    Colour dark = rgb(30, 36, 60);
    icon(p, 3, 3, flag, rgb(220, 50, 50), dark);
    icon(p, 64, 3, arrow, rgb(40, 160, 80), dark);
    icon(p, 148, 3, clock, rgb(250, 250, 250), dark);
    icon(p, 200, 3, ship, rgb(250, 140, 30), dark);
    icon(p, 254, 3, star, rgb(250, 200, 30), dark);
    return p;
}

// A 16 x 16 key of the name-entry keyboard on white, which the game keys out.
Picture make_key(bool ok)
{
    Picture p(16, 16, rgb(255, 255, 255));
    const char* back[16] = {
        "................", "................", "................", "......#########.", ".....##########.",
        "....###.###.###.", "...#####.#.####.", "..#######.#####.", "...#####.#.####.", "....###.###.###.",
        ".....##########.", "......#########.", "................", "................", "................",
        "................"};
    const char* done[16] = {
        "................", "................", "..############..", "..#########.##..", "..########..##..",
        "..#######..###..", "..#.####..####..", "..#..##..#####..", "..##....######..", "..###..#######..",
        "..############..", "..############..", "................", "................", "................",
        "................"};
    const char* const* rows = ok ? done : back;
    Colour face = ok ? rgb(40, 140, 70) : rgb(200, 44, 44);
    Colour shade = ok ? rgb(20, 80, 40) : rgb(120, 20, 24);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            if (rows[y][x] == '#')
                p.at(x, y) = y >= 10 ? shade : face;
            else if (rows[y][x] == '.' && y > 2 && y < 12 && x > 1 && x < 15) {
                bool inside = false;   // a hole inside the key face: the glyph, in a light tone
                for (int i = 0; i < x; i++)
                    inside = inside || rows[y][i] == '#';
                bool right = false;
                for (int i = x + 1; i < 16; i++)
                    right = right || rows[y][i] == '#';
                if (inside && right)
                    p.at(x, y) = rgb(236, 234, 222);
            }
    return p;
}

} // namespace

void make_pictures(const std::string& dir)
{
    Picture title = make_title();
    save(dir, "Title.bmp", title);
    Picture menu = make_menu_backdrop();
    save(dir, "back0.bmp", menu);
    Picture bar = make_bottom_bar();
    save(dir, "BottomBar.bmp", bar);
    Picture key_back = make_key(false);
    save(dir, "keyback.bmp", key_back);
    Picture key_ok = make_key(true);
    save(dir, "keyok.bmp", key_ok);
    for (auto& [file, picture] : paint_level_pictures())
        save(dir, file, picture);
}
