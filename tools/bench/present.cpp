// Benchmark of the presenter: what one present of the 320 x 240 picture costs at the scales a desktop asks for.
//
// Usage: cliffhop-bench-present [--display] [--frames N]
// Without --display the scaling alone is timed, into surfaces in memory (the dummy video driver).
// With --display the whole present is timed on the real display in full screen at the desktop's
// size, the copy to the window system included (run it under X, e.g. a 1920 x 1080 Xvfb).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "core/tables.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "render/surface.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    double least = 0;
    double median = 0;
    double cpu = 0;   // this process's CPU per present, averaged
};

// The picture changes every frame, as the game's does: a pattern that moves.
void paint_frame(int n)
{
    for (int y = 0; y < screen.height; y++) {
        uint16_t* row = picture_row(screen, y);
        for (int x = 0; x < screen.width; x++)
            row[x] = static_cast<uint16_t>((x + n) * 97 ^ (y * 389 + n * 7));
    }
}

// User and system time of this process so far.
double cpu_micros()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

template <typename Work>
Timing time_frames(int frames, Work work)
{
    std::vector<double> us;
    us.reserve(static_cast<size_t>(frames));
    double cpu = 0;
    for (int i = 0; i < frames; i++) {
        paint_frame(i);
        const double c = cpu_micros();
        const auto t = Clock::now();
        work();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
        cpu += cpu_micros() - c;
    }
    std::sort(us.begin(), us.end());
    return Timing{us.front(), us[us.size() / 2], cpu / frames};
}

void report(const char* what, const Timing& t)
{
    std::printf("%-46s least %8.1f us, median %8.1f us per present\n", what, t.least, t.median);
}

void bench_scaling(int frames)
{
    struct Case {
        const char* name;
        int w, h, bytes;
        uint32_t r, g, b;
        int32_t scale;
    };
    const Case cases[] = {
        {"1920 x 1080, 32-bit, 4x (1280 x 960)", 1920, 1080, 4, 0xFF0000, 0xFF00, 0xFF, SCALE_AUTO},
        {"1920 x 1080, 16-bit, 4x", 1920, 1080, 2, 0xF800, 0x07E0, 0x1F, SCALE_AUTO},
        {"1920 x 1080, 32-bit, fill (1440 x 1080)", 1920, 1080, 4, 0xFF0000, 0xFF00, 0xFF, SCALE_FILL},
        {"960 x 720 window, 32-bit, 3x", 960, 720, 4, 0xFF0000, 0xFF00, 0xFF, SCALE_AUTO},
        {"2560 x 1440, 32-bit, 6x", 2560, 1440, 4, 0xFF0000, 0xFF00, 0xFF, SCALE_AUTO},
        {"320 x 240, 16-bit, 1x", 320, 240, 2, 0xF800, 0x07E0, 0x1F, SCALE_AUTO},
    };
    std::printf("scaling and conversion alone, into memory (%d frames each):\n", frames);
    for (const Case& c : cases) {
        std::vector<uint8_t> memory(static_cast<size_t>(c.w) * c.h * c.bytes);
        const PixelBuffer d = {memory.data(), c.w, c.h, c.w * c.bytes, PixelLayout{c.bytes, c.r, c.g, c.b}};
        const Rect rect = picture_rect(c.w, c.h, c.scale);
        scale_picture(screen, d, rect);   // the colour table is built once per display format
        report(c.name, time_frames(frames, [&] { scale_picture(screen, d, rect); }));
    }
}

void bench_display(int frames)
{
    if (open_display(DisplayChoice{1, SCALE_AUTO}) != 0) {
        std::printf("no display: %s\n", platform_error().c_str());
        return;
    }
    presentToDisplay = 1;
    present_frame(screen);
    const PixelBuffer d = display_pixels();
    std::printf("whole present on the display (%s driver, %d x %d, %d bytes a pixel, picture %d x %d; %d frames):\n",
                video_driver_name().c_str(), d.width, d.height, d.layout.bytesPerPixel, displayPicture.w,
                displayPicture.h, frames);
    const Timing t = time_frames(frames, [] { present_frame(screen); });
    report("present_frame: scale, convert, update", t);
    // The wall time includes waiting for the window system to take the picture; this is our own work.
    std::printf("%-46s %8.1f us per present of this process's CPU (%.1f %% of one core at 40 frames/s)\n", "",
                t.cpu, t.cpu * 40 / 1e4);
}

}  // namespace

int main(int argc, char** argv)
{
    bool on_display = false;
    int frames = 500;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--display")
            on_display = true;
        else if (arg == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: cliffhop-bench-present [--display] [--frames N]\n");
            return 2;
        }
    }
    if (!on_display)
        platform_headless(true);
    platform_start();
    set_world_constants();
    create_screen();
    if (on_display)
        bench_display(frames);
    else
        bench_scaling(frames);
    std::fflush(stdout);
    free_surfaces();
    platform_stop();
    return 0;
}
