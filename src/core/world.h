// The world: everything a game's course and its pictures depend on, in one value that can be copied.
//
// A copy of `world` is a snapshot; putting it back continues bit for bit. Every part of the world
// also goes by the name the game has always used for it (gameRecord, ship, screenState, spark_pool
// ...): those names, declared here, refer into `world`, so the code reads as it always has and a
// name can never hold a value of its own beside the world. Two worlds take turns by swapping
// (std::swap(world, other)): the big parts live in heap buffers, so a swap moves a few kilobytes.
//
// Outside the world stay what the player owns (display choice, keys; the volumes and name ride in
// the game record's bytes, and world_put_back keeps the ones in force), the platform's handles,
// the tables built once at start-up, what is only drawn on (the screen, the canvas) and caches.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_record.h"
#include "core/picture.h"
#include "core/random.h"

// --- the controls of a frame ---

struct ControlState {
    bool select;
    bool up;
    bool down;
    bool left;
    bool right;
    bool start;
    bool fine;
    bool bomb;
    bool escape;   // pause and resume in play, "Back" on the menu pages; never part of a control byte
};

// --- terrain ---

constexpr int TERRAIN_WIDTH = 160;
constexpr int TERRAIN_ROWS = 240;

// 0 is empty space; any other value is solid landscape in the screen's pixel format.
struct TerrainSection {
    std::array<uint16_t, TERRAIN_WIDTH * TERRAIN_ROWS> pixels;
};

struct TerrainState {
    std::vector<TerrainSection> sections = std::vector<TerrainSection>(2);   // the only two of the run
    int32_t currentIndex = 0;   // sections[currentIndex] is the current one, the other the next
    uint16_t scrollPosition = 0;
    int32_t sectionCounter = 0;
    int32_t levelBonusGiven = 0;
    uint16_t edgeColour = 0;
    uint16_t fillColour = 0;
    // The visible window of the landscape, keyed on 0 over the playfield.
    Picture layer = make_picture(TERRAIN_WIDTH, TERRAIN_ROWS / 2);
};

// The picture and colours of the landscape in force, from its level script.
struct LevelColours {
    std::string backgroundName;
    int32_t pairCount = 0;
    std::vector<uint16_t> edgeColours;
    std::vector<uint16_t> fillColours;
    int32_t shipColourCount = 0;
    std::vector<uint16_t> shipColours;
};

// --- particles ---

constexpr int SPARK_POOL_SIZE = 2048;
constexpr int DEBRIS_POOL_SIZE = 400;
constexpr int32_t NO_PARTICLE = -1;

// Linked by index into their pool's records, so that a copy of the pool links within itself.
struct Particle {
    int32_t next;
    int32_t prev;
    int32_t kind;
    int32_t x, y;       // 16.16 canvas pixels
    int32_t vx, vy;     // 16.16 canvas pixels per frame
    int32_t colour;     // index into particle_palette
    int32_t colourMin;
    int32_t colourMax;
    int32_t age;
    int32_t life;
};

struct ParticlePool {
    std::vector<Particle> records;
    int32_t freeHead = NO_PARTICLE;
    int32_t liveHead = NO_PARTICLE;
    int32_t count = 0;
};

struct PlotEntry {
    int16_t x, y;
    uint16_t colour;
};

struct Particles {
    ParticlePool sparks = {std::vector<Particle>(SPARK_POOL_SIZE)};
    ParticlePool debris = {std::vector<Particle>(DEBRIS_POOL_SIZE)};
    std::vector<PlotEntry> plotList = std::vector<PlotEntry>(SPARK_POOL_SIZE);
    int32_t plotCount = 0;
};

// --- the playfield: backgrounds and the ripple field that refracts them ---

constexpr int RIPPLE_FIELD_W = 160;
constexpr int RIPPLE_FIELD_H = 120;

struct RippleRect {
    int16_t x0, y0;
    uint16_t x1, y1;   // exclusive
};

struct Playfield {
    int32_t backgroundMode = 0;   // 0 title, 1 menu, above 1 a level script's picture
    Picture background;           // the picture as refracted, frame after frame
    Picture backgroundSource;     // the picture as loaded
    // The field's two grids; the current one is grids[currentGrid], the previous the other.
    std::array<std::vector<int16_t>, 2> grids = {std::vector<int16_t>(RIPPLE_FIELD_W * RIPPLE_FIELD_H),
                                                 std::vector<int16_t>(RIPPLE_FIELD_W * RIPPLE_FIELD_H)};
    int32_t currentGrid = 0;
    int32_t rippleState = 0;   // 0 idle, 1 active, -1 settling
    RippleRect rippleRect = {0, 0, 160, 120};
    // The ship's tail as the last draw_ship placed it, in screen pixels: the exhaust leaves from here.
    float exhaustPointX = 0.0f;
    float exhaustPointY = 0.0f;
};

// --- the shell's screen-state machine and the game's counters ---

struct ScreenFlags {
    int32_t screenState = 0;
    int32_t menuPage = 9;
    int32_t menuCursor = 0;
    int32_t paused = 0;
    int32_t inputLatch = 0;
    int32_t titleFrameCount = 0;
    int32_t gameOverCountdown = 750;
    // 1 when this frame ran the pause menu instead of the game step: the game stands still, and
    // nothing drawn in such a frame may move it (replays never see these frames).
    int32_t frameRanPauseMenu = 0;
};

struct GameCounters {
    int32_t secondTimer = 0;
    int32_t scrollRequest = 0;
    uint8_t inputByte = 0;
    uint8_t lastInputByte = 0;
    int32_t inputRunLength = 0;
    int32_t recorderRestart = 0;
    int32_t savedSkill = 0;
    int32_t joyMusicLatch = 0;
    ControlState controls = {};
    // Start and Escape pause and resume on a press, not while held: pauseKeyHeld is whether either
    // was held at the last sampling; pauseKeyPress a press this frame's sampling found that nothing
    // has acted on yet.
    int32_t pauseKeyHeld = 0;
    int32_t pauseKeyPress = 0;
};

// --- menus ---

struct HighScoreEntry {
    uint32_t score;
    int32_t height;
    char name[12];   // always terminated; "EMPTY" for an empty place
};

struct MenuState {
    int32_t attractCountdown = 1000;
    int32_t replaySlot = 0;
    int32_t howToPlayPage = 0;   // 0 the goal, 1 the way through a section, 2 losing the ship
    int32_t controlsPage = 0;    // 0 the game's controls, 1 a replay's
    // The cursor star turns a little every time it is drawn.
    std::array<float, 16> cursorVertices = {0, -8, 2, -2, 8, 0, 2, 2, 0, 8, -2, 2, -8, 0, -2, -2};
    int32_t pauseInputLatch = 0;
    int32_t nameCell = 0;
    int32_t nameLength = 0;
    // 1 while the name page asks for the name of a game that earned a table place: the entry is
    // made when the page is left.
    int32_t nameForTable = 0;
    char nameBefore[12] = {};   // the name as it was when the page opened, which Escape keeps
    // The Controls page: the action waiting for its new key or button (-1 for none), whether the
    // controls that chose it have been let go yet, and the first row shown.
    int32_t remapAction = -1;
    int32_t remapReleased = 0;
    int32_t controlsTopRow = 0;
    int32_t scoreTableIndex = 0;
    std::array<HighScoreEntry, 5> highScores = {};
    // A line the page shows for a while in place of its footer ("Slot 3: no game to replay").
    std::string notice;
    int32_t noticeFrames = 0;
    // Frames the high-score table of a new entry ignores every control: a key still held, or
    // tapped again, from the game that just ended must not start the entry's replay.
    int32_t tableSettleFrames = 0;
    // The page a replay started from the menus comes back to (the main menu, or How To Play for a
    // climb watched from there), and the item of it under the cursor.
    int32_t pageAfterReplay = 9;   // SCREEN_MAIN_MENU
    int32_t cursorAfterReplay = 0;
    // Which shipped climb is shown next.
    int32_t demoTurn = 0;
};

// --- replays: the recorder's and the player's places ---

constexpr int REPLAY_BLOCK_BYTES = 1000;

struct ReplayState {
    std::array<uint8_t, REPLAY_BLOCK_BYTES> block = {};   // the block being filled or played
    int32_t blockPos = 0;
    // Bytes of the block that came from the file during playback; a short last block of a
    // truncated file holds fewer than a whole block, and nothing past them is input.
    int32_t blockFill = 0;
    std::string path;                    // the file played back
    bool playbackOpen = false;
    std::vector<uint8_t> playbackBytes;   // the whole file, read when the playback opens it
    size_t playbackRead = 0;              // how far the playback has read in it
    // A shipped climb being shown: captions are drawn over it (and only drawn).
    bool demo = false;
    // Frames of input the playback has given since it opened: what a video's title card is timed by,
    // so a frame sought to shows the card exactly as the frame played to does.
    int32_t framesPlayed = 0;
};

struct World {
    GameRecord gameRecord = {};
    Ship ship = {};
    GameCounters counters;
    ScreenFlags screen;
    RandomStreams random;
    TerrainState terrain;
    LevelColours level;
    Particles particles;
    Playfield playfield;
    MenuState menus;
    ReplayState replay;
};

extern World world;

// Puts a snapshot back as the world, keeping the player's own volumes and name that are in force.
void world_put_back(const World& snapshot);
// Bytes of the world: the record itself and the buffers it owns.
size_t world_size_bytes(const World& w);

// The names every topic knows the parts of the world by.
inline GameRecord& gameRecord = world.gameRecord;
inline Ship& ship = world.ship;

inline int32_t& secondTimer = world.counters.secondTimer;
inline int32_t& scrollRequest = world.counters.scrollRequest;
inline uint8_t& inputByte = world.counters.inputByte;
inline uint8_t& lastInputByte = world.counters.lastInputByte;
inline int32_t& inputRunLength = world.counters.inputRunLength;
inline int32_t& recorderRestart = world.counters.recorderRestart;
inline int32_t& savedSkill = world.counters.savedSkill;
inline int32_t& joyMusicLatch = world.counters.joyMusicLatch;
inline ControlState& controls = world.counters.controls;
inline int32_t& pauseKeyHeld = world.counters.pauseKeyHeld;
inline int32_t& pauseKeyPress = world.counters.pauseKeyPress;

inline int32_t& screenState = world.screen.screenState;
inline int32_t& menuPage = world.screen.menuPage;
inline int32_t& menuCursor = world.screen.menuCursor;
inline int32_t& paused = world.screen.paused;
inline int32_t& inputLatch = world.screen.inputLatch;
inline int32_t& titleFrameCount = world.screen.titleFrameCount;
inline int32_t& gameOverCountdown = world.screen.gameOverCountdown;
inline int32_t& frameRanPauseMenu = world.screen.frameRanPauseMenu;

inline uint16_t& scroll_position = world.terrain.scrollPosition;
inline int32_t& section_counter = world.terrain.sectionCounter;
inline int32_t& level_bonus_given = world.terrain.levelBonusGiven;
inline uint16_t& terrain_edge_colour = world.terrain.edgeColour;
inline uint16_t& terrain_fill_colour = world.terrain.fillColour;
inline Picture& terrain_layer = world.terrain.layer;
inline TerrainSection& current_section() { return world.terrain.sections[static_cast<size_t>(world.terrain.currentIndex)]; }
inline TerrainSection& next_section() { return world.terrain.sections[static_cast<size_t>(1 - world.terrain.currentIndex)]; }

inline std::string& level_background_name = world.level.backgroundName;
inline int32_t& level_pair_count = world.level.pairCount;
inline std::vector<uint16_t>& level_edge_colours = world.level.edgeColours;
inline std::vector<uint16_t>& level_fill_colours = world.level.fillColours;
inline int32_t& level_ship_colour_count = world.level.shipColourCount;
inline std::vector<uint16_t>& level_ship_colours = world.level.shipColours;

inline ParticlePool& spark_pool = world.particles.sparks;
inline ParticlePool& debris_pool = world.particles.debris;
inline std::vector<PlotEntry>& plot_list = world.particles.plotList;
inline int32_t& plot_count = world.particles.plotCount;

inline int32_t& background_mode = world.playfield.backgroundMode;
inline Picture& background = world.playfield.background;
inline Picture& background_source = world.playfield.backgroundSource;
inline int32_t& ripple_state = world.playfield.rippleState;
inline RippleRect& ripple_rect = world.playfield.rippleRect;
inline float& exhaust_point_x = world.playfield.exhaustPointX;
inline float& exhaust_point_y = world.playfield.exhaustPointY;
inline int16_t* ripple_current() { return world.playfield.grids[static_cast<size_t>(world.playfield.currentGrid)].data(); }
inline int16_t* ripple_previous() { return world.playfield.grids[static_cast<size_t>(1 - world.playfield.currentGrid)].data(); }

inline int32_t& attractCountdown = world.menus.attractCountdown;
inline int32_t& replaySlot = world.menus.replaySlot;
inline int32_t& howToPlayPage = world.menus.howToPlayPage;
inline int32_t& controlsPage = world.menus.controlsPage;
inline int32_t& pauseInputLatch = world.menus.pauseInputLatch;
inline int32_t& nameCell = world.menus.nameCell;
inline int32_t& nameLength = world.menus.nameLength;
inline int32_t& nameForTable = world.menus.nameForTable;
inline int32_t& scoreTableIndex = world.menus.scoreTableIndex;
inline std::array<HighScoreEntry, 5>& high_score_table = world.menus.highScores;

inline std::array<uint8_t, REPLAY_BLOCK_BYTES>& replay_block = world.replay.block;
inline int32_t& replay_block_pos = world.replay.blockPos;
inline std::string& replay_path = world.replay.path;
