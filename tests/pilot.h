// A scripted pilot that plays whole games through the keys, and the frame helpers it uses.
#pragma once
#include <cstdint>
#include <random>
#include "game/controls.h"
#include "platform/input.h"

struct Outcome {
    int32_t score = 0;
    int32_t height = 0;
    long frames = 0;       // frames of play (each one recorded or replayed)
    int pauses = 0;
    int32_t endState = 0;
    int byLandscape = 0;
    int bySide = 0;
    int byTime = 0;
};

// Called before and after every frame the helpers here run, when set: lets a test look at each
// picture, or at what each frame does.
extern void (*before_each_frame)();
extern void (*after_each_frame)();
// before_each_frame, run_frame, after_each_frame: with the keys as they are now, or with this input.
void run_watched_frame();
void run_watched_frame(const FrameInput& input);

bool in_game();
// One run_frame, counting it when it is a frame of play.
void frame(Outcome& o);
void tap(Key key);
// The main menu's first item leads to the start-game page, whose items are the three modes.
// `with` is held together with the Select that starts the game.
void start_game_through_menus(int32_t mode, Key with = KEY_UNKNOWN);
// A live, recorded game whose game stream starts from `seed`, so that it unfolds the same way every
// time under the same controls: the game is started the way a replay of that seed starts it, then
// played and recorded as a live game (into the record slot's file, behind a header with the seed).
void start_seeded_live_game(uint32_t seed, int32_t mode, int32_t skill);

// A pilot that mostly climbs, aiming at a heading that changes now and then, with random
// holds of the other keys; it sometimes pauses, and after a while heads for the right-hand
// side so that every game ends.
struct Pilot {
    std::mt19937 rng;
    int hold = 0;
    int target = 768;
    bool thrust = true;
    bool fine = false;
    bool bomb = false;
    int maxFrames = 2500;
    bool idleAfterFirstLoss = false;   // lets the time run out after the first respawn
    // The careful pilot climbs slowly toward the clearest way up and blasts a way through rock
    // right above the ship with its bombs; it survives long enough to pass sections.
    bool careful = false;
    int bombCooldown = 0;
    bool digging = false;
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    // The clearest way up within reach: the column offset with the least landscape above the ship.
    static int clearest_offset();
    // Canvas rows from the ship's centre up to the first rock in its column (99 when clear).
    static int rock_above();
    // The same over the columns the ship may drift into.
    static int rock_ahead();
    // The column offset, within reach, with the longest clear way up.
    static int open_column_offset(int* way);
    void choose();
    void steer_to(int heading);
    void keys();
    void careful_keys();
    void pause_and_resume(Outcome& o);
    void play(Outcome& o, int pauseChance);
};
