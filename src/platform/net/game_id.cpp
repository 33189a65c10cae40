// The id of a world-table game: the lowercase hex SHA-256 of its replay file, made and checked.
#include "platform/net/game_id.h"

#include <cstdint>
#include <nettle/sha2.h>

std::string game_id(const std::string& bytes)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    // Each digest byte becomes two hex digits, high half first: 0xA7 gives "a7". The 32 bytes
    // therefore give the 64 characters that normal_game_id checks for.
    static const char hex[] = "0123456789abcdef";
    std::string id;
    for (uint8_t b : digest) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}

std::string normal_game_id(const std::string& text)
{
    // A SHA-256 id is 64 hex digits. Any other length is refused before a character is looked at.
    if (text.size() != 2 * SHA256_DIGEST_SIZE)
        return "";
    std::string id;
    for (char c : text) {
        // Capital A-F are folded to lowercase, so "AB12…" and "ab12…" give the same stored id.
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return "";
        id += c;
    }
    return id;
}

bool is_game_id(const std::string& text)
{
    // The normal form equals the text only when the text was already lowercase hex. The empty test
    // is needed because a refused text normalises to "", and "" would otherwise equal itself.
    return !text.empty() && normal_game_id(text) == text;
}
