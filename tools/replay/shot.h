// cliffhop-replay shot: the picture of one frame of a replay, as a PNG.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The largest multiple a shot is written at.
constexpr int SHOT_SCALE_MAX = 8;

struct ShotRequest {
    std::string replay;
    std::string out;
    long at = -1;    // the frame, numbered as render numbers them
    int scale = 1;
};

// Seeks to the frame and writes its picture; the game code must be started. Exit code of the tool.
int shot_replay(const ShotRequest& request, FILE* out);
// The screen as a PNG, each pixel a scale x scale block; false with the reason.
bool write_screen_png(const std::string& path, int scale, std::string& error);
