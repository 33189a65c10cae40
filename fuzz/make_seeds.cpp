// cliffhop-fuzz-seeds OUTDIR: writes the seed corpora of the fuzz targets, one folder per target,
// from games the real game code plays and records and from the game data the asset tool made.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

#include "core/game_record.h"
#include "core/le_bytes.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "game/key_bindings.h"
#include "game/new_game.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "replay/replay.h"
#include "replay/replay_link.h"
#include "shell/display_config.h"
#include "shell/main_loop.h"
#include "terrain/terrain.h"

namespace fs = std::filesystem;

namespace {

fs::path out;

void seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(out / target);
    fuzz_write_file((out / target / name).string(), bytes);
}

void hold(Key key, bool down)
{
    set_key_held(key, down);
}

// The column offset, within reach above the ship, with the least rock over it.
int clearest_offset()
{
    const int cx = (fixed_int(world.ship.x) + world.ship.width / 2) / 2;
    const int cy = (fixed_int(world.ship.y) + world.ship.height / 2) / 2;
    int best = 0, least = 1 << 30;
    for (int dx = -40; dx <= 40; dx += 4) {
        const int x = cx + dx;
        if (x < 4 || x > 155)
            continue;
        int solid = 0;
        for (int y = cy - 30; y < cy; y++)
            if (y >= 0 && y < 120 && terrain_pixel_at(world, x, y) != 0)
                solid++;
        if (solid < least || (solid == least && std::abs(dx) < std::abs(best))) {
            best = dx;
            least = solid;
        }
    }
    return best;
}

// A live game through the real code, recorded into replay0: it climbs towards the clearest way up,
// with a fine-turn key that changes every few frames (so the runs are short and many; with
// every_frame_a_run the engine goes on and off every frame), for `climb` frames, then heads into the
// right-hand side until every life is gone.
std::string record_game(int32_t mode, int32_t skill, int climb, bool every_frame_a_run = false)
{
    world.gameRecord.skill = skill;
    world.gameRecord.recordSlot = 0;
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    // As the menu starts a game: the frame that sets it up draws it, ship and exhaust point included.
    start_new_game(world, mode, ticks_ms());
    draw_screen();
    for (int frame = 0; frame < 20000 && (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST);
         frame++) {
        const int target = frame < climb ? 768 + std::max(-120, std::min(120, clearest_offset() * 4)) : 0;
        const int turn = ((target - world.ship.angle + 512) & 1023) - 512;
        hold(KEY_X, frame >= climb || (every_frame_a_run ? frame % 2 == 0 : frame % 9 != 0));
        hold(KEY_LEFT, turn < -8);
        hold(KEY_RIGHT, turn > 8);
        hold(KEY_Z, frame % 6 < 3);
        run_frame();
    }
    for (Key key : {KEY_X, KEY_LEFT, KEY_RIGHT, KEY_Z})
        hold(key, false);
    world.screen.screenState = SCREEN_MAIN_MENU;
    return fuzz_read_file("replay0");
}

std::string le16(size_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The high-score target's input: where the insert stops, seven files (nullptr: none) and the recording.
std::string table_input(int stop, const std::vector<const std::string*>& files, const std::string& recording)
{
    std::string s(1, static_cast<char>(stop));
    for (const std::string* f : files)
        s += f == nullptr ? le16(0xFFFF) : le16(f->size()) + *f;
    return s + recording;
}

std::string with_score(std::string replay, uint32_t score)
{
    put_le32(reinterpret_cast<uint8_t*>(&replay[8]), score);
    return replay;
}

// A BMP file of the depth, written byte by byte as the format lays it out (bottom row first, rows
// padded to four bytes, a grey palette for 8 bits), its pixel bytes a pattern.
std::string picture(int w, int h, int bpp)
{
    const int row = (w * bpp / 8 + 3) / 4 * 4;
    const int palette = bpp == 8 ? 256 * 4 : 0;
    const int offset = 14 + 40 + palette;
    std::string f;
    auto u16 = [&f](uint32_t v) { f += static_cast<char>(v & 0xFF); f += static_cast<char>(v >> 8 & 0xFF); };
    auto u32 = [&u16](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    f += "BM";
    u32(static_cast<uint32_t>(offset + row * h));
    u32(0);
    u32(static_cast<uint32_t>(offset));
    u32(40);
    u32(static_cast<uint32_t>(w));
    u32(static_cast<uint32_t>(h));
    u16(1);
    u16(static_cast<uint32_t>(bpp));
    u32(0);   // no compression
    u32(static_cast<uint32_t>(row * h));
    u32(2835);
    u32(2835);
    u32(bpp == 8 ? 256 : 0);
    u32(0);
    for (int i = 0; i < palette / 4; i++)
        u32(static_cast<uint32_t>(i * 0x010101));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < row; x++)
            f += static_cast<char>(static_cast<uint8_t>(x * 37 + y * 11));
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cliffhop-fuzz-seeds OUTDIR\n");
        return 2;
    }
    out = fs::absolute(argv[1]);
    fuzz_start_game();
    const fs::path data = CLIFFHOP_GAME_DATA;

    // Replays: real games of each mode, on both skills, short and long.
    const std::string classic = record_game(GAME_MODE_CLASSIC, SKILL_EASY, 200);
    const std::string arcade = record_game(GAME_MODE_ARCADE, SKILL_HARD, 600);
    const std::string adrenaline = record_game(GAME_MODE_ADRENALINE, SKILL_EASY, 1200);
    // A game of more than one input block: the longest of a few tries (each game has its own seed).
    std::string long_game;
    for (int attempt = 0; attempt < 8 && long_game.size() < 52 + 2 * 1000; attempt++) {
        std::string game = record_game(GAME_MODE_ARCADE, SKILL_EASY, 3000, true);
        if (game.size() > long_game.size())
            long_game = game;
    }
    seed("replay", "classic-easy", classic);
    seed("replay", "arcade-hard", arcade);
    seed("replay", "adrenaline-easy", adrenaline);
    seed("replay", "arcade-easy-long", long_game);

    // Settings: the defaults, the file a game leaves (bombs enabled), and one cut short.
    GameRecord defaults;
    game_record_defaults(defaults);
    const GameRecordBytes d = game_record_to_bytes(defaults);
    const std::string default_bytes(reinterpret_cast<const char*>(d.data()), d.size());
    seed("settings", "defaults", default_bytes);
    seed("settings", "cut-after-skill", default_bytes.substr(0, 44));
    world.gameRecord.bombEnabled = 1;
    world.gameRecord.bombCount = 3;
    std::snprintf(world.gameRecord.playerName, sizeof world.gameRecord.playerName, "SEEDER");
    const GameRecordBytes g = game_record_to_bytes(world.gameRecord);
    seed("settings", "after-a-game", std::string(reinterpret_cast<const char*>(g.data()), g.size()));

    // keys.cfg: as the Controls page writes it after one change, a short one and one of mistakes.
    key_bindings_defaults();
    bind_key(ACTION_THRUST, KEY_W);
    seed("keys", "written", key_bindings_text(""));
    seed("keys", "hand-edited", "thrust=w\nbomb=left ctrl\npad_bomb=3\n");
    seed("keys", "mistakes", "# my keys\nthrust = c\njump=j\nthrust w\npad_thrust=15,13,10,9\npad_turn_left=2, 1\n"
                             "thrust=q\nmenu_up=caps lock\npad_back=none\npad_pause=16\n");
    key_bindings_defaults();

    // Level scripts and musicdir.cfg: the game's own, and a few ways of writing the same.
    for (const auto& e : fs::directory_iterator(data / "bscript"))
        seed("level_script", e.path().filename().string(), fuzz_read_file(e.path().string()));
    seed("musicdir", "game", fuzz_read_file((data / "musicdir.cfg").string()));
    seed("musicdir", "bare", "music\n");
    seed("musicdir", "commented", "# the songs\n\n   \t\n  music   and more words\nsecond\n");

    // display.cfg: the file the game writes, one with the player's notes and lines it does not know,
    // and one past 64 KiB whose setting comes last.
    seed("display_config", "game", display_config_text("", DisplayChoice{0, 3}));
    seed("display_config", "notes", "# mine\n  mode = window \r\nvsync=on\nscale=fill\nnot a setting\n#scale=9\n");
    std::string long_file;
    for (int i = 0; i < 3000; i++)
        long_file += "# note " + std::to_string(i) + " of a long file\n";
    seed("display_config", "long", long_file + "scale=4");

    // High-score tables: whole, partly filled, and as a killed insert leaves them.
    const std::string p1 = with_score(adrenaline, 900), p2 = with_score(arcade, 700), p3 = with_score(classic, 500),
                      p4 = with_score(long_game, 300), p5 = with_score(classic, 100);
    const std::string fresh = with_score(arcade, 600);
    seed("high_scores", "full-table", table_input(0, {&p1, &p2, &p3, &p4, &p5, nullptr, nullptr}, fresh));
    seed("high_scores", "two-places", table_input(0, {&p1, &p2, nullptr, nullptr, nullptr, nullptr, nullptr}, fresh));
    seed("high_scores", "stopped-in-the-shift", table_input(4, {&p1, &p2, &p3, &p4, &p5, nullptr, nullptr}, fresh));
    seed("high_scores", "killed-in-the-shift", table_input(0, {&p1, &p2, nullptr, &p3, &p4, &fresh, &p5}, p2));
    seed("high_scores", "empty-table", table_input(0, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                                                   classic));

    // Pictures: the game's small ones, and small ones of each depth a BMP file has.
    for (const char* name : {"keyback.bmp", "keyok.bmp", "BottomBar.bmp"})
        seed("bmp", name, fuzz_read_file((data / "Images" / name).string()));
    seed("bmp", "8-bit-7x5.bmp", picture(7, 5, 8));
    seed("bmp", "16-bit-5x4.bmp", picture(5, 4, 16));
    seed("bmp", "24-bit-6x2.bmp", picture(6, 2, 24));
    seed("bmp", "32-bit-3x3.bmp", picture(3, 3, 32));
    // The browser's own reader takes the 24- and 32-bit ones, the game's backdrops among them.
    seed("bmp_bytes", "keyok.bmp", fuzz_read_file((data / "Images" / "keyok.bmp").string()));
    seed("bmp_bytes", "24-bit-6x2.bmp", picture(6, 2, 24));
    seed("bmp_bytes", "32-bit-3x3.bmp", picture(3, 3, 32));

    // Links: a whole address with a short game unpacked, a fragment with a long one packed, and a
    // link to something that is no replay; a link whose check fails; the first form of links,
    // without a check ("#r=" and the same payload).
    const auto bytes_of = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    const std::string address = "http://127.0.0.1:8000/" + replay_link_fragment(bytes_of(classic));
    const std::string packed = replay_link_fragment(bytes_of(long_game));
    seed("link", "address", address);
    seed("link", "packed", packed);
    seed("link", "not-a-replay", replay_link_fragment(bytes_of("no replay at all")));
    std::string wrong_check = packed;
    wrong_check[5] = wrong_check[5] == 'A' ? 'B' : 'A';
    seed("link", "check-fails", wrong_check);
    const auto first_form = [](const std::string& link) {
        const size_t at = link.find("#rc=");
        return link.substr(0, at) + "#r=" + link.substr(at + 4 + 6);
    };
    seed("link", "first-form-address", first_form(address));
    seed("link", "first-form-packed", first_form(packed));
    return 0;
}
