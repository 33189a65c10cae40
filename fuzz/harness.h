// Shared by the fuzz targets: the game brought up once, headless, in a folder of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Brings the game up with SDL's dummy drivers in a fresh temporary folder linked to the game data,
// with the game's own lines on standard output silenced. Called once: by LLVMFuzzerInitialize,
// which the harness defines for every target, or by a program of its own (the seed maker).
void fuzz_start_game();
// Turns the link to the game data's `name` into a folder of the sandbox's own, holding links to
// every entry of the data's folder, so that a target can put files of its own beside them.
void fuzz_own_folder(const std::string& name);
// Writes bytes to path. A link or file of that name is removed first, so the game data behind a
// link is never written.
void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size);
void fuzz_write_file(const std::string& path, const std::string& bytes);
std::string fuzz_read_file(const std::string& path);   // empty when missing
// The same start for every input (presentation stream, shell state, level colours), so that a
// finding plays the same way again when it is run on its own.
void fuzz_reset_between_inputs();
// Runs the frame function n times.
void fuzz_run_frames(int n);
// A property of the game that the input broke: says which, and aborts so the fuzzer keeps the input.
[[noreturn]] void fuzz_fail(const char* what);
