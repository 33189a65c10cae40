// One frame of a world: the screen-state dispatch and the step, the part of drawing that moves the world, and its picture.
#pragma once
#include <string>

#include "core/picture.h"
#include "core/world.h"
#include "game/controls.h"
#include "replay/replay.h"

// The only way a world advances: one frame of logic, with what the platform sampled handed in.
// What the frame asks of the process (sounds, music, the hum, the volumes, the end of the program)
// is in world.events until the next frame begins: the shell plays it for the world on the screen,
// the video render mixes it, any other world's is dropped.
void world_frame(World& world, const FrameInput& input);

// What drawing a frame moves in the world: the background's refraction, the debris and the sizes
// its chips are shown at, the exhaust point at the ship's tail, the cursor star's turn and its
// sparkles. It runs after every frame that is drawn, in the order drawing always did it, and also
// after every frame run unseen (a seek, a replay read ahead, the ghost), so a world's course is the
// same whether or not its pictures are looked at.
void world_visual_step(World& world);

// The picture of the world, drawn on `screen` (the canvas is the drawing's own scratch); the world
// is only read. With a ghost, its ship is drawn where the best game's ship is.
void render_world(const World& world, Picture& screen, const World* ghost = nullptr);

// Starts a replay as the main menu's "Replay Game" starts it, outside the menus (the replay tool,
// the page): the menu as the place it starts from. False when it does not start. Its first
// picture is the caller's to draw (world_visual_step, then render_world), as after any frame.
bool start_replay_from_menu(World& world, const std::string& path);
// A live, recorded game whose game stream starts from the header's seed: started as its replay will
// start, then recorded as any live game is, into the slot's recording file (the pilots of the demo
// tool and the tests fly such games). False when the file cannot be written or the game not started.
// Its first picture is the caller's to draw.
bool start_live_game_from_header(World& world, const ReplayHeader& h);
