// Where the replay tool writes its pictures and videos: a new file beside OUT, renamed over it only when whole.
#pragma once
#include <string>

// Why OUT cannot be written (empty when it can): a folder, anything but a regular file (a device,
// a pipe), or a file made read-only is kept, even from a user the system would let replace it.
std::string output_refusal(const std::string& out);
// An empty file of a name no one uses in OUT's folder, made exclusively (never through a link
// planted there), with the permissions any new file gets. False with the reason.
bool make_temp_beside(const std::string& out, std::string& temp, std::string& error);
// Puts the finished temporary file in OUT's place, when OUT is still free to be replaced; the
// temporary file is removed when it cannot be. False with the reason.
bool finish_output(const std::string& temp, const std::string& out, std::string& error);
