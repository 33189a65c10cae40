// The line at the end of each section: where it is, the hint for a new player and the marker.
#pragma once
#include <cstdint>
#include <string>

#include "core/picture.h"

struct World;

// The player's own knowledge, not the world's: whether they have flown through a line in a live
// game. Kept in hints.cfg in the player's folder (never in the settings file).
extern int32_t linePassedOnce;
extern const char* const LINE_HINT_FILE_NAME;   // "hints.cfg"
extern const char* const LINE_HINT_TEXT;

// Canvas rows from the ship's centre up to the next line, 0 once it is level with the centre.
int32_t line_rows_above_ship(const World& world);
// Whether that line shows on the playfield, above the ship.
bool line_in_sight(const World& world);

// Reads hints.cfg; a missing or unreadable file means no line passed yet.
void line_hint_load();
// Writes it; false when it could not be written.
bool line_hint_save();
// Once per frame after the step: a live game past level 1 has had its line passed.
void line_hint_step(World& world);

// The hint over the playfield while a line is in sight, until the player has passed one; only in
// a live game. The marker at the right edge: how near the next line is, live or replayed.
bool line_hint_shown(const World& world);
void draw_line_hint(const World& world, Picture& screen);
void draw_line_marker(const World& world, Picture& screen);

// Over a shipped climb being shown, what the ship does at the moment that matters, worked out from
// the picture's own state: nothing is recorded for it. At each line the captions come in this
// order, each once (one that the ship does not need is passed over), naming the player's keys.
enum CaptionStage : int32_t {
    CAPTION_NONE,
    CAPTION_LINE_IN_VIEW,   // "The line comes into view"
    CAPTION_TURN_DOWN,      // "Turn the nose down (left/right)"
    CAPTION_BURN,           // "Hold x: burn up through it"
    CAPTION_THROUGH,        // "Through! Level 2", for a little climb past the line
};
// A shipped climb passes each line within this many frames (6 s) of the line's coming into view:
// one that takes longer is hovering under it, which teaches nothing.
constexpr long DEMO_LINE_FRAMES_MAX = 240;
// Moves the stage on from what the frame shows; once a frame, from what drawing moves.
void demo_caption_step(World& world);
// The caption of the stage reached (empty when nothing is said), fitted to the screen.
std::string demo_caption(const World& world);
void draw_demo_captions(const World& world, Picture& screen);
