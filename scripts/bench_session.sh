#!/usr/bin/env bash
# Benchmark (not a test): the real game under a private Xvfb, as a player starts it.
#   scripts/bench_session.sh [BUILD_DIR [STARTS]]
# Prints, one measure a line (name: value):
#   first picture ms    from launching the program to the first picture on the screen (the first
#                       SDL_Flip or SDL_UpdateRect of a surface that is not all black has returned;
#                       on SDL 2 the first update of the window's image that is not all black, or the
#                       first present of a renderer),
#                       the median of STARTS starts (5); a small library preloaded into the game
#                       takes the time, so the game itself is not changed for it
#   first picture cpu ms  the CPU the game had used by then (user + system): on a busy machine the
#                       time to the picture says more about the other processes than about the game
#   idle title %        CPU the game uses (all its threads, % of one core) in the title,
#   idle menu %         in the main menu,
#   idle paused %       and paused in a Classic game
#   peak memory MB      the most memory the game held (VmHWM) by the end of all that
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
starts=${2:-5}
. "$top/tests/sessions/lib/x11.sh"

# The timing library: wraps the calls that put a picture on the screen.
shim_dir="$(mktemp -d /tmp/cliffhop-bench-XXXXXX)"
trap 'rm -rf "$shim_dir"; x11_cleanup' EXIT
cat >"$shim_dir/first_picture.c" <<'EOF'
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <SDL.h>

static int shown;

static long long now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int has_picture(SDL_Surface* s)
{
    int any = 0;
    if (s == NULL || SDL_LockSurface(s) != 0)
        return 0;
    for (int y = 0; y < s->h && !any; y++) {
        const Uint8* row = (const Uint8*)s->pixels + y * s->pitch;
        for (int x = 0; x < s->w * s->format->BytesPerPixel && !any; x++)
            any = row[x] != 0;
    }
    SDL_UnlockSurface(s);
    return any;
}

static void note(SDL_Surface* s)
{
    const char* t0 = getenv("CLIFFHOP_BENCH_T0_NS");
    const char* file = getenv("CLIFFHOP_BENCH_FIRST_PICTURE");
    if (shown || t0 == NULL || file == NULL || (s != NULL && !has_picture(s)))
        return;
    shown = 1;
    struct timespec cpu;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    FILE* f = fopen(file, "w");
    if (f != NULL) {
        fprintf(f, "%.1f %.1f\n", (double)(now_ns() - atoll(t0)) / 1e6, cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6);
        fclose(f);
    }
}

#if SDL_MAJOR_VERSION >= 2
int SDL_UpdateWindowSurfaceRects(SDL_Window* w, const SDL_Rect* rects, int n)
{
    static int (*real)(SDL_Window*, const SDL_Rect*, int);
    if (real == NULL)
        real = (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int r = real(w, rects, n);
    note(SDL_GetWindowSurface(w));
    return r;
}

/* A renderer's picture cannot be looked at cheaply; the game's first present is its title. */
void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static void (*real)(SDL_Renderer*);
    if (real == NULL)
        real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    note(NULL);
}
#else
int SDL_Flip(SDL_Surface* s)
{
    static int (*real)(SDL_Surface*);
    if (real == NULL)
        real = (int (*)(SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
    int r = real(s);
    note(s);
    return r;
}

void SDL_UpdateRect(SDL_Surface* s, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    static void (*real)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
    if (real == NULL)
        real = (void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT, "SDL_UpdateRect");
    real(s, x, y, w, h);
    note(s);
}

void SDL_UpdateRects(SDL_Surface* s, int n, SDL_Rect* rects)
{
    static void (*real)(SDL_Surface*, int, SDL_Rect*);
    if (real == NULL)
        real = (void (*)(SDL_Surface*, int, SDL_Rect*))dlsym(RTLD_NEXT, "SDL_UpdateRects");
    real(s, n, rects);
    note(s);
}
#endif
EOF
sdl=sdl
"$build/cliffhop" --version | grep -q "runs on SDL 2" && sdl=sdl2
cc -shared -fPIC -O2 -o "$shim_dir/first_picture.so" "$shim_dir/first_picture.c" $(pkg-config --cflags $sdl) -ldl

# A display number of its own, away from the ones the tests start from.
x11_start $((300 + $$ % 200))

# Like game_start, with the timing library and the launch time.
game_start_timed() {
  local entry
  game_dir="$x11_tmp/game"
  rm -rf "$game_dir"
  mkdir -p "$game_dir"
  for entry in "$build"/game/*; do
    ln -s "$entry" "$game_dir/$(basename "$entry")"
  done
  rm -f "$shim_dir/first"
  (cd "$game_dir" &&
    CLIFFHOP_BENCH_T0_NS=$(date +%s%N) CLIFFHOP_BENCH_FIRST_PICTURE="$shim_dir/first" \
    LD_PRELOAD="$shim_dir/first_picture.so" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    exec "$build/cliffhop" >"$x11_tmp/stdout" 2>"$x11_tmp/stderr") &
  game_pid=$!
}

cpu_ns() {   # the CPU time of every thread of the game so far, in nanoseconds
  # The scheduler's own count: clock ticks (10 ms) are too coarse for a game idling at about 1 %.
  cat /proc/"$game_pid"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'
}

# idle_over SECONDS: the game's CPU over the next SECONDS, in % of one core
idle_over() {
  local t0 n0 t1 n1
  t0=$(cpu_ns); n0=$(date +%s%N)
  sleep "$1"
  t1=$(cpu_ns); n1=$(date +%s%N)
  awk -v t=$((t1 - t0)) -v ns=$((n1 - n0)) 'BEGIN { printf "%.2f", 100 * t / ns }'
}

firsts=()
for i in $(seq 1 "$starts"); do
  game_start_timed
  for _ in $(seq 1 400); do
    [ -s "$shim_dir/first" ] && break
    sleep 0.05
  done
  [ -s "$shim_dir/first" ] && firsts+=("$(cat "$shim_dir/first")")
  game_quit 2>/dev/null || true
  game_wait_exit 20 || true
done
median_line() {   # median_line NAME COLUMN: the median of one column of the starts
  printf '%s\n' "${firsts[@]}" | awk -v c="$2" '{print $c}' | sort -n | awk -v name="$1" '{v[NR] = $1} END {
    if (NR == 0) printf "%s: none seen\n", name
    else printf "%s: %.1f (median of %d starts; %.1f .. %.1f)\n", name, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), NR, v[1], v[NR]
  }'
}
median_line "first picture ms" 1
median_line "first picture cpu ms" 2

game_start_timed
game_wait_window
sleep 0.4
echo "idle title %: $(idle_over 2.2)"
sleep 1.2                       # the title lasts 3.125 s
echo "idle menu %: $(idle_over 10)"
key_tap x                       # Start Game
key_tap x                       # Classic
sleep 1
key_tap space                   # pause
sleep 0.3
echo "idle paused %: $(idle_over 10)"
echo "peak memory MB: $(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$game_pid/status")"
game_quit
game_wait_exit 20 || true
