// A replay file played to its end, headless, as the main menu's "Replay Game" plays it: what the
// replay tool's verify and the world table's verifiers both report.
#pragma once
#include <cstdint>
#include <string>

#include "replay/replay.h"

struct PlayedReplay {
    bool started = false;      // false: the file holds no game the program plays
    int32_t score = 0;
    int32_t height = 0;
    int32_t level = 0;
    long frames = 0;           // frames of play, each of which took one frame of input
    long totalFrames = 0;      // every frame run, the ship-lost frames included
    bool outOfInput = false;   // the input ended in play: a game quit in flight
};

// Plays the replay at path in the world on the screen (the shell's world), from the menu to its game
// over or the end of its input. The game must be started up (startup_game) and in no game; it is
// left at the menus, with no playback open.
PlayedReplay play_replay_to_end(const std::string& path);
// Whether the game played to the end its file records: its final score and height and its frames of
// input.
bool played_as_recorded(const PlayedReplay& played, const RecordedReplay& recorded);
