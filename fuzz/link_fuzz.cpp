// Fuzz target: a web address that may carry a replay after "#rc=" (or the first form's "#r="), as the
// page reads it from its own address or from a link a stranger sent. What it carries, when
// anything, must be a whole replay the game plays, and carrying those bytes again must give them
// back, checked.
#include "harness.h"

#include <string>
#include <vector>

#include "replay/replay.h"
#include "replay/replay_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string link(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> bytes;
    const LinkReading reading = replay_link_bytes(link, bytes);
    if (reading == LINK_NO_REPLAY) {
        if (!bytes.empty())
            fuzz_fail("a link that holds no replay gave bytes");
        return 0;
    }
    if (bytes.size() > REPLAY_LINK_BYTES_MAX)
        fuzz_fail("a link gave more bytes than a link may carry");
    std::vector<uint8_t> again;
    if (replay_link_bytes(replay_link_fragment(bytes), again) != LINK_CHECKED || again != bytes)
        fuzz_fail("the bytes a link gave do not come back through a checked link of their own");
    // Written out as the page writes it, only when it is a replay the game plays.
    if (replay_link_to_file(link, "linked.replay") != LINK_NO_REPLAY) {
        ReplayHeader h{};
        if (!replay_load_header("linked.replay", h) || !replay_header_playable(h))
            fuzz_fail("a link wrote a file that is no replay the game plays");
    }
    return 0;
}
