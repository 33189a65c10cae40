// cliffhop-trig-tables: writes the source file that holds the game's sine and cosine tables.
//
// The game never calls the C library's sine and cosine: another C library, compiler or WebAssembly
// may round them differently in the last place, and a single table entry one off would make every
// recorded game fly differently. So the values are worked out once, here, and kept in the source
// (src/core/trig_tables.cpp); the tests check them against the formula on every build machine.
#include <cstdio>
#include <string>

#include "trig/formula.h"

namespace {

void write_table(std::FILE* out, const char* name, int steps, bool sine)
{
    std::fprintf(out, "\nconst int32_t %s[%d] = {", name, steps);
    for (int i = 0; i < steps; i++) {
        const TrigEntry e = trig_formula(steps, i);
        std::fprintf(out, "%s%d,", i % 8 == 0 ? "\n    " : " ", sine ? e.sin : e.cos);
    }
    std::fprintf(out, "\n};\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: cliffhop-trig-tables OUT.cpp   (the game's is src/core/trig_tables.cpp)\n");
        return argc == 2 ? 0 : 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::fprintf(out,
                 "// The sine and cosine tables, 16.16, written by tools/trig (cliffhop-trig-tables): do not edit.\n"
                 "#include \"core/tables.h\"\n");
    write_table(out, "cos360", 360, false);
    write_table(out, "sin360", 360, true);
    write_table(out, "cos1024", 1024, false);
    write_table(out, "sin1024", 1024, true);
    const bool ok = std::ferror(out) == 0;
    return std::fclose(out) == 0 && ok ? 0 : 2;
}
