// The shared test fixture: SDL with dummy drivers, a fresh working directory holding the game data.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "platform/input.h"

// A temporary working directory with links to the built game data; removed afterwards.
class TempWorkDir {
public:
    explicit TempWorkDir(bool link_data = true);
    ~TempWorkDir();
    const std::string& path() const { return dir_; }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

private:
    std::string dir_;
    std::string old_cwd_;
};

// Runs the real start-up sequence in a temporary working directory.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TempWorkDir> work;
};

void use_dummy_drivers();
// Presses or releases a key in the key state the game samples.
void set_key(Key key, bool down);
void run_frames(int n);            // the frame function, unpaced
void skip_to_main_menu();          // runs the title's 126 frames
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
long file_size(const std::string& path);   // -1 when missing
// A replay file made by hand: a header of the mode (Easy, the default gravities when asked) and one
// block holding the (count, control byte) pairs.
void write_replay_file(const std::string& path, int32_t mode, const std::vector<std::pair<uint8_t, uint8_t>>& pairs,
                       bool default_gravity = false);
