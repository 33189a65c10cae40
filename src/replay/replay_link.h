// Replays carried in a web address: "#rc=", a check, and the file's bytes in URL-safe base64, packed when that is shorter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The largest replay a link may carry (unpacked): far more than any game, far less than a browser holds.
constexpr size_t REPLAY_LINK_BYTES_MAX = 4 * 1024 * 1024;

// What reading a link found.
enum LinkReading {
    LINK_NO_REPLAY,   // nothing, or something damaged, too large or failing its check
    LINK_CHECKED,     // a replay whose check holds
    LINK_UNCHECKED,   // a replay in a link of the first form ("#r="), which has no check
};

// "#rc=", the CRC-32 of the bytes in six base64url characters, then the bytes in base64url (no
// padding), or "~" and their deflate stream in base64url when that is shorter.
std::string replay_link_fragment(const std::vector<uint8_t>& bytes);
// The bytes a link (a whole address, or its fragment) carries; none with LINK_NO_REPLAY. Links of the
// first form, "#r=" and the same bytes with no check, are still read.
LinkReading replay_link_bytes(const std::string& link, std::vector<uint8_t>& bytes);
// base + fragment for the replay file; empty when the file cannot be read (a FIFO or a device is
// not waited on), is too long for a link or is no replay the game plays: problem then says which.
std::string replay_link_for_file(const std::string& path, const std::string& base, std::string* problem = nullptr);
// Writes the replay a link carries to path; LINK_NO_REPLAY, and nothing written, when it carries
// no replay the game plays.
LinkReading replay_link_to_file(const std::string& link, const std::string& path);
