// Replays carried in a web address: "#rc=", a check, and the file's bytes in URL-safe base64, packed when that is shorter.
//
// The desktop's replay tool and the browser's page make their links with this same code, so one
// replay always gives the one link; the page reads them back with it too.
//
// A link is copied by hand, by chat programs and by mail: a character may change on the way. The
// check makes sure such a link plays nothing rather than another game. The mark of the checked
// form differs from the first form's in two characters, so no single change turns a checked link
// into one that is read without its check.
#include "replay/replay_link.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/deflate.h"
#include "core/files.h"
#include "replay/replay.h"

namespace {

const char* const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const std::string MARK = "#rc=";
const std::string FIRST_MARK = "#r=";
constexpr char PACKED = '~';
constexpr size_t CHECK_CHARS = 6;   // 32 bits in base64url, the last four bits zero

uint32_t crc32_of(const std::vector<uint8_t>& bytes)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> check_bytes(uint32_t crc)
{
    return {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8),
            static_cast<uint8_t>(crc)};
}

std::string base64url(const std::vector<uint8_t>& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        const size_t chars = i + 2 < bytes.size() ? 4 : i + 1 < bytes.size() ? 3 : 2;
        for (size_t k = 0; k < chars; k++)
            out += ALPHABET[(n >> (18 - 6 * k)) & 63];
    }
    return out;
}

bool from_base64url(const std::string& text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (text.size() % 4 == 1)
        return false;
    uint32_t n = 0;
    int have = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        else
            return false;
        n = n << 6 | static_cast<uint32_t>(v);
        if (++have == 4) {
            bytes.push_back(static_cast<uint8_t>(n >> 16));
            bytes.push_back(static_cast<uint8_t>(n >> 8));
            bytes.push_back(static_cast<uint8_t>(n));
            n = 0;
            have = 0;
        }
    }
    // The bits past the last whole byte are zero in every link we make: a changed last character
    // that only touched them must not pass for the link it came from.
    if (have == 3) {
        bytes.push_back(static_cast<uint8_t>(n >> 10));
        bytes.push_back(static_cast<uint8_t>(n >> 2));
        return (n & 3) == 0;
    }
    if (have == 2) {
        bytes.push_back(static_cast<uint8_t>(n >> 4));
        return (n & 15) == 0;
    }
    return true;
}

bool playable(const std::vector<uint8_t>& bytes)
{
    ReplayHeader h{};
    return replay_header_from_bytes(bytes.data(), bytes.size(), h) && replay_header_playable(h);
}

}  // namespace

std::string replay_link_fragment(const std::vector<uint8_t>& bytes)
{
    const std::string plain = base64url(bytes);
    const std::string packed = base64url(deflate_bytes(bytes));
    return MARK + base64url(check_bytes(crc32_of(bytes))) + (packed.size() + 1 < plain.size() ? PACKED + packed : plain);
}

namespace {

// The bytes of a payload: base64url, or "~" and a deflate stream in base64url.
bool payload_bytes(const std::string& text, std::vector<uint8_t>& bytes)
{
    if (text.size() > REPLAY_LINK_BYTES_MAX * 2)
        return false;
    const bool packed = !text.empty() && text[0] == PACKED;
    std::vector<uint8_t> decoded;
    if (!from_base64url(packed ? text.substr(1) : text, decoded))
        return false;
    if (!packed) {
        bytes = std::move(decoded);
        return bytes.size() <= REPLAY_LINK_BYTES_MAX;
    }
    return inflate_bytes(decoded, bytes, REPLAY_LINK_BYTES_MAX);
}

}  // namespace

LinkReading replay_link_bytes(const std::string& link, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    size_t at = link.rfind(MARK);
    const bool checked = at != std::string::npos;
    if (!checked)
        at = link.rfind(FIRST_MARK);
    if (at == std::string::npos)
        return LINK_NO_REPLAY;
    std::string text = link.substr(at + (checked ? MARK : FIRST_MARK).size());
    // Whatever follows the replay in the address (another parameter) is not part of it.
    const size_t end = text.find('&');
    if (end != std::string::npos)
        text.resize(end);
    if (!checked) {
        if (payload_bytes(text, bytes))
            return LINK_UNCHECKED;
        bytes.clear();   // what a damaged stream gave before it broke off is no replay
        return LINK_NO_REPLAY;
    }
    std::vector<uint8_t> check;
    // Only the very text we would make for the bytes: bits a reader skips (past a deflate stream's
    // end, say) cannot be changed unseen.
    if (text.size() < CHECK_CHARS || !from_base64url(text.substr(0, CHECK_CHARS), check) ||
        !payload_bytes(text.substr(CHECK_CHARS), bytes) || check != check_bytes(crc32_of(bytes)) ||
        MARK + text != replay_link_fragment(bytes)) {
        bytes.clear();
        return LINK_NO_REPLAY;
    }
    return LINK_CHECKED;
}

std::string replay_link_for_file(const std::string& path, const std::string& base, std::string* problem)
{
    std::string text;
    const int err = read_file_whole(path, text, REPLAY_LINK_BYTES_MAX);
    std::string why;
    if (err == EFBIG)
        why = "too long for a link, which carries at most " + std::to_string(REPLAY_LINK_BYTES_MAX / (1024 * 1024)) +
              " MiB";
    else if (err == ENOENT || err == EINVAL || err == EISDIR)
        why = "cannot be read (no such regular file)";
    else if (err != 0)
        why = std::string("cannot be read (") + std::strerror(err) + ")";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    if (why.empty() && !playable(bytes))
        why = "no replay the game plays";
    if (problem != nullptr)
        *problem = why;
    return why.empty() ? base + replay_link_fragment(bytes) : "";
}

LinkReading replay_link_to_file(const std::string& link, const std::string& path)
{
    std::vector<uint8_t> bytes;
    const LinkReading reading = replay_link_bytes(link, bytes);
    if (reading == LINK_NO_REPLAY || !playable(bytes))
        return LINK_NO_REPLAY;
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            out.close();
            std::remove(part.c_str());
            return LINK_NO_REPLAY;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return LINK_NO_REPLAY;
    }
    return reading;
}
