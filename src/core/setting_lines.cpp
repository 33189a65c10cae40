// Reading the player's key=value files a line at a time.
#include "core/setting_lines.h"

// Both ends move inward past blanks; a string of only blanks makes them meet and comes back empty.
std::string trimmed(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
        a++;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        b--;
    return s.substr(a, b - a);
}

// The text is split at each newline, and the loop stops once `at` passes the last one, so "a\n"
// gives one line, "a\n\nb" gives "a", "", "b", and empty text gives none; carriage returns stay in
// the lines for trimmed to drop.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string terminal_excerpt(const std::string& s)
{
    std::string out;
    // Any byte outside 32..126 becomes '?', and "..." marks a cut past 40.
    for (char c : s.substr(0, 40))
        out += (c >= 32 && c < 127) ? c : '?';
    return s.size() > 40 ? out + "..." : out;
}

bool is_setting_line(const std::string& line)
{
    return !line.empty() && line[0] != '#';
}
