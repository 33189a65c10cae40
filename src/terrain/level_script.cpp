// Level scripts: listing the "bscript" directory and reading a script's picture name and colour sets.
#include "terrain/level_script.h"

#include <algorithm>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <dirent.h>

#include "core/files.h"
#include "core/picture.h"

std::vector<std::string> level_files;
int32_t level_file_count = 0;

namespace {

// Words on the count and colour lines were always read into 32-byte buffers: anything past
// 31 characters is dropped rather than spilling into the next word.
constexpr size_t WORD_MAX = 31;
constexpr size_t BACKGROUND_NAME_MAX = 255;
// Scripts are read through a 256-character line buffer, so at most 254 characters a line.
constexpr int LINE_LIMIT = 255;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool is_blank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool ends_in_lev(const std::string& name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot);
    if (ext.size() != 4)
        return false;
    const char* want = ".lev";
    for (size_t i = 0; i < 4; i++)
        if (std::tolower(static_cast<unsigned char>(ext[i])) != want[i])
            return false;
    return true;
}

// The first `count` whitespace-delimited words of a line (fewer when the line has fewer).
std::vector<std::string> first_words(const std::string& line, size_t count)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (words.size() < count) {
        while (i < line.size() && is_blank(line[i]))
            i++;
        if (i >= line.size())
            break;
        size_t start = i;
        while (i < line.size() && !is_blank(line[i]))
            i++;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A decimal integer from the start of a word, with an optional sign; anything else reads as 0.
// Far too many digits saturate instead of overflowing: such a count is refused anyway.
int32_t word_number(const std::string& full)
{
    std::string word = full.substr(0, WORD_MAX);
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        i++;
    }
    int64_t value = 0;
    for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); i++) {
        value = value * 10 + (word[i] - '0');
        if (value > INT32_MAX)
            value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

// Script values are taken modulo 256, as a byte.
uint16_t script_colour(const std::vector<std::string>& words, size_t first)
{
    uint16_t pixel = rgb565(static_cast<uint8_t>(word_number(words[first])),
                             static_cast<uint8_t>(word_number(words[first + 1])),
                             static_cast<uint8_t>(word_number(words[first + 2])));
    // Pixel value 0 is empty space: rock in a colour that maps to it would let the ship and the
    // exhaust through, and a replay would fly another course under another script. The nearest
    // value that is rock looks just as black.
    return pixel == 0 ? 1 : pixel;
}

// The picture is looked up below "Images/": a script may name a file there, nothing else.
bool acceptable_background_name(const std::string& name)
{
    if (name.empty() || name.size() > BACKGROUND_NAME_MAX)
        return false;
    if (name == ".." || name == ".")
        return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

void message(const char* format, const std::string& text)
{
    std::printf(format, text.c_str());
    std::fflush(stdout);
}

// A count on which lists are built: at least one entry, and nothing absurd.
bool acceptable_count(int32_t n)
{
    return n >= 1 && n <= LEVEL_COUNT_MAX;
}

}  // namespace

void level_files_scan()
{
    level_files.clear();
    level_file_count = 0;
    DirHandle dir(opendir("bscript"));
    if (!dir)
        return;
    // Sorted by name, not in the order the folder lists them: the level a game's seed picks must
    // be the same on every machine and every copy of the data.
    std::vector<std::string> names;
    for (;;) {
        dirent* entry = readdir(dir.get());
        if (entry == nullptr)
            break;
        std::string name = entry->d_name;
        if (ends_in_lev(name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (level_file_count >= LEVEL_FILES_MAX)
            break;
        level_files.push_back("bscript/" + name);
        level_file_count++;
    }
}

bool next_meaningful_line(std::string& line, int size, FILE* file)
{
    line.clear();
    if (file == nullptr || size < 2)
        return false;
    for (;;) {
        // One line, at most size - 1 characters with its line end; a longer line is cut there
        // and the rest of it skipped, so its tail never passes for a line of its own.
        std::string raw;
        int c = EOF;
        bool got_any = false;
        while (static_cast<int>(raw.size()) < size - 1) {
            c = std::fgetc(file);
            if (c == EOF)
                break;
            got_any = true;
            raw.push_back(static_cast<char>(c));
            if (c == '\n')
                break;
        }
        if (!got_any)
            return false;
        if (c != '\n' && c != EOF) {
            int rest;
            do
                rest = std::fgetc(file);
            while (rest != EOF && rest != '\n');
        }
        size_t start = 0;
        while (start < raw.size() && is_blank(raw[start]))
            start++;
        if (start >= raw.size() || raw[start] == '#')
            continue;
        line = raw.substr(start);
        return true;
    }
}

int level_script_read(World& world, const std::string& path)
{
    // Everything is read into new lists first: a broken script leaves the colours in force
    // untouched, so the generator never draws from lists that were half read or released.
    FileHandle file(open_regular_file(path));
    if (!file) {
        message("Couldn't open LEV file %s.", path);
        return 0;
    }

    std::string line;
    if (!next_meaningful_line(line, LINE_LIMIT, file.get())) {
        message("LEV file error with file %s (invalid background filename).", path);
        return 0;
    }
    message("Background Image: %s", line);
    std::vector<std::string> words = first_words(line, 1);
    if (words.empty() || !acceptable_background_name(words[0])) {
        message("LEV file error with file %s (invalid background filename).", path);
        return 0;
    }
    world.level.backgroundName = words[0];

    if (!next_meaningful_line(line, LINE_LIMIT, file.get())) {
        message("LEV file error with file %s (invalid foreground colour number).", path);
        return 0;
    }
    message("number of colours: %s", line);
    int32_t pair_count = word_number(first_words(line, 1).at(0));
    if (!acceptable_count(pair_count)) {
        message("LEV file error with file %s (invalid foreground colour number).", path);
        return 0;
    }
    std::vector<uint16_t> edges(static_cast<size_t>(pair_count));
    std::vector<uint16_t> fills(static_cast<size_t>(pair_count));
    for (int32_t i = 0; i < pair_count; i++) {
        bool got = next_meaningful_line(line, LINE_LIMIT, file.get());
        words = first_words(line, 6);
        if (!got || words.size() < 6) {
            message("LEV file error with file %s (invalid colour pair triplet).", path);
            return 0;
        }
        edges[static_cast<size_t>(i)] = script_colour(words, 0);
        fills[static_cast<size_t>(i)] = script_colour(words, 3);
    }

    int32_t ship_count = 0;
    if (next_meaningful_line(line, LINE_LIMIT, file.get()))
        ship_count = word_number(first_words(line, 1).at(0));
    if (!acceptable_count(ship_count)) {
        message("LEV file error with file %s (invalid ship colour num).", path);
        return 0;
    }
    std::vector<uint16_t> ships(static_cast<size_t>(ship_count));
    for (int32_t i = 0; i < ship_count; i++) {
        bool got = next_meaningful_line(line, LINE_LIMIT, file.get());
        words = first_words(line, 3);
        if (!got || words.size() < 3) {
            message("LEV file error with file %s (invalid colour triplet).", path);
            return 0;
        }
        ships[static_cast<size_t>(i)] = script_colour(words, 0);
    }

    world.level.pairCount = pair_count;
    world.level.edgeColours = std::move(edges);
    world.level.fillColours = std::move(fills);
    world.level.shipColourCount = ship_count;
    world.level.shipColours = std::move(ships);
    return 1;
}

void level_use_builtin_colours(World& world)
{
    // Without a readable script the landscape still needs something to be drawn in:
    // sandstone outlines on dark earth, and a yellow ship.
    world.level.pairCount = 1;
    world.level.edgeColours.assign(1, rgb565(230, 190, 120));
    world.level.fillColours.assign(1, rgb565(120, 80, 40));
    world.level.shipColourCount = 1;
    world.level.shipColours.assign(1, rgb565(255, 255, 0));
    std::printf("No level script could be read: using the built-in colours.\n");
    std::fflush(stdout);
}
