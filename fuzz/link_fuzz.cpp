// Fuzz target: a web address that may carry a replay after "#r=", as the page reads it from its own
// address or from a link a stranger sent. What it carries, when anything, must be a whole replay
// the game plays, and carrying those bytes again must give them back.
#include "harness.h"

#include <string>
#include <vector>

#include "replay/replay.h"
#include "replay/replay_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string link(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> bytes;
    if (!replay_link_bytes(link, bytes))
        return 0;
    if (bytes.size() > REPLAY_LINK_BYTES_MAX)
        fuzz_fail("a link gave more bytes than a link may carry");
    std::vector<uint8_t> again;
    if (!replay_link_bytes(replay_link_fragment(bytes), again) || again != bytes)
        fuzz_fail("the bytes a link gave do not come back through a link of their own");
    // Written out as the page writes it, only when it is a replay the game plays.
    if (replay_link_to_file(link, "linked.replay")) {
        ReplayHeader h{};
        if (!replay_load_header("linked.replay", h) || !replay_header_playable(h))
            fuzz_fail("a link wrote a file that is no replay the game plays");
    }
    return 0;
}
