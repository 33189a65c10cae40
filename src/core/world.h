// The world: everything a game's course and its pictures depend on, in one value that can be copied.
//
// A copy of a world is a snapshot; putting it back continues bit for bit. Every function that works
// on a world is handed it, so any number of worlds can live side by side: the one on the screen
// (the shell's), a best game flown as a ghost, a replay read ahead of the picture. A world meets
// the process only through what it is handed each frame (its input) and what it reports (its
// events): it never reads a device, plays a sound or shows a picture.
//
// Outside the world stay what the player owns (display choice, keys; the volumes and name ride in
// the game record's bytes, and world_put_back keeps the ones in force), the platform's handles,
// the tables built once at start-up, what is only drawn on (the screen, the canvas), caches, and
// the bytes of a replay being played (shared, never copied with the world).
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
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

// --- what a frame reports: the process plays it for the world on the screen, and drops it for any other ---

// The effects, by their place in the table of effect files.
enum Sound : int32_t {
    SOUND_ENGINE = 0,          // the hum's loop, on a channel of its own
    SOUND_LEVEL_BONUS = 1,
    SOUND_SHIP_DESTROYED = 2,
    SOUND_GAME_OVER = 3,
    SOUND_MENU_MOVE = 4,
    SOUND_MENU_CHOOSE = 5,
    SOUND_BEEP_LOW = 6,        // shipped, never played
    SOUND_BEEP_HIGH = 7,       // shipped, never played
    SOUND_EXPLOSION_BIG = 8,   // shipped, never played
};

enum WorldEventKind : int32_t {
    WORLD_EVENT_SOUND,        // value: the Sound
    WORLD_EVENT_MUSIC,        // value: the index in the music list of the track that now loops
    WORLD_EVENT_MUSIC_STOP,
    WORLD_EVENT_HUM,          // value: true the engine hum starts, false it stops
    WORLD_EVENT_VOLUMES,      // the game record's volumes changed: the mixer takes them
    WORLD_EVENT_QUIT,         // the player asked to end the program
};

struct WorldEvent {
    WorldEventKind kind;
    int32_t value;
};

// A frame asks for a handful at most; room is kept once, so reporting never allocates.
constexpr int WORLD_EVENTS_MAX = 32;

struct WorldEvents {
    std::array<WorldEvent, WORLD_EVENTS_MAX> list = {};
    int32_t count = 0;
};

// What the world has asked of the music and the hum, so that it asks again only on a change.
struct WorldSound {
    int32_t track = -1;           // the index of the track asked for last, or -1
    bool musicOn = false;         // a track was asked for and not stopped since
    bool menuMusicAsked = false;  // the title or the menus have asked for music; a game's start asks anew
    bool humOn = false;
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
    bool levelBonusGiven = false;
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

// A chip of debris as the frame's picture shows it: where it stands and the size it was given.
struct DebrisMark {
    int16_t x, y;
    uint8_t w, h;
};

struct Particles {
    ParticlePool sparks = {std::vector<Particle>(SPARK_POOL_SIZE)};
    ParticlePool debris = {std::vector<Particle>(DEBRIS_POOL_SIZE)};
    std::vector<PlotEntry> plotList = std::vector<PlotEntry>(SPARK_POOL_SIZE);
    int32_t plotCount = 0;
    std::vector<DebrisMark> debrisMarks = std::vector<DebrisMark>(DEBRIS_POOL_SIZE);
    int32_t debrisMarkCount = 0;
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
    bool paused = false;
    bool inputLatch = false;
    int32_t titleFrameCount = 0;
    int32_t gameOverCountdown = 750;
    // 1 when this frame ran the pause menu instead of the game step: the game stands still, and
    // nothing drawn in such a frame may move it (replays never see these frames).
    bool frameRanPauseMenu = false;
};

struct GameCounters {
    int32_t secondTimer = 0;
    int32_t scrollRequest = 0;
    uint8_t inputByte = 0;
    uint8_t lastInputByte = 0;
    int32_t inputRunLength = 0;
    bool recorderRestart = false;
    int32_t savedSkill = 0;
    bool joyMusicLatch = false;
    // Frames the pad's volume buttons, and the options page's Left/Right on a volume, have been held.
    int32_t volumeButtonFrames = 0;
    int32_t volumeKeyFrames = 0;
    ControlState controls = {};
    // Start and Escape pause and resume on a press, not while held: pauseKeyHeld is whether either
    // was held at the last sampling; pauseKeyPress a press this frame's sampling found that nothing
    // has acted on yet.
    bool pauseKeyHeld = false;
    bool pauseKeyPress = false;
    // The pad's pause button, pressed in a frame of play whose step took no press (the frame a game
    // starts in): the game pauses as the next frame begins, after this frame's picture.
    bool padPauseDue = false;
};

// --- menus ---

// Room for every key the platform numbers (its Key values stay below this).
constexpr int KEY_STATE_SLOTS = 512;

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
    bool pauseInputLatch = false;
    int32_t nameCell = 0;
    int32_t nameLength = 0;
    // 1 while the name page asks for the name of a game that earned a table place: the entry is
    // made when the page is left.
    bool nameForTable = false;
    char nameBefore[12] = {};   // the name as it was when the page opened, which Escape keeps
    // Keys held as the name page opened (the thrust held through the last crash, the Select that
    // chose it): they type nothing until they have been let go.
    std::bitset<KEY_STATE_SLOTS> keysHeldAtNamePage;
    // The Controls page: the action waiting for its new key or button (-1 for none), whether the
    // controls that chose it have been let go yet, and the first row shown.
    int32_t remapAction = -1;
    bool remapReleased = false;
    int32_t controlsTopRow = 0;
    int32_t scoreTableIndex = 0;
    // The table shows the place a game just earned: leaving it, the player is offered the next game.
    bool tableAfterGame = false;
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

// The fields of the game record that a replay's header sets, as the player had them: a playback
// puts them back when it ends, and the settings file is written with them meanwhile.
struct HeldSettings {
    bool held = false;
    int32_t gameMode = 0;
    int32_t skill = 0;
    int32_t particleGravityX = 0;
    int32_t particleGravityY = 0;
    int32_t shipGravityX = 0;
    int32_t shipGravityY = 0;
    int32_t spareSetting = 0;
};

// The bytes of a replay file, read once when its playback opens. Worlds that play it (the one on
// the screen, its snapshots, a copy reading ahead) share them and never change them.
using ReplayBytes = std::shared_ptr<const std::vector<uint8_t>>;

struct ReplayState {
    std::array<uint8_t, REPLAY_BLOCK_BYTES> block = {};   // the block being filled or played
    int32_t blockPos = 0;
    // Bytes of the block that came from the file during playback; a short last block of a
    // truncated file holds fewer than a whole block, and nothing past them is input.
    int32_t blockFill = 0;
    std::string path;                    // the file played back
    bool playbackOpen = false;
    ReplayBytes playbackBytes;           // the whole file, read when the playback opens it
    size_t playbackRead = 0;             // how far the playback has read in it
    HeldSettings playerSettings;
    // A shipped climb being shown: captions are drawn over it (and only drawn).
    bool demo = false;
    // How far the captions have come at the line ahead (they come in the climb's order, each once
    // a line), and the level they count from.
    int32_t captionStage = 0;
    int32_t captionLevel = 0;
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
    WorldSound sound;
    WorldEvents events;
};

// Reports an event of the frame (past the room kept for them it is dropped: no frame asks that much).
inline void world_event(World& world, WorldEventKind kind, int32_t value = 0)
{
    if (world.events.count < WORLD_EVENTS_MAX)
        world.events.list[static_cast<size_t>(world.events.count++)] = {kind, value};
}
inline void world_sound(World& world, Sound sound)
{
    world_event(world, WORLD_EVENT_SOUND, sound);
}

// Puts a snapshot back as the world, keeping the player's own volumes and name that are in force.
void world_put_back(World& world, const World& snapshot);
// Bytes of the world: the record itself and the buffers it owns.
size_t world_size_bytes(const World& w);

inline TerrainSection& current_section(World& world) { return world.terrain.sections[static_cast<size_t>(world.terrain.currentIndex)]; }
inline TerrainSection& next_section(World& world) { return world.terrain.sections[static_cast<size_t>(1 - world.terrain.currentIndex)]; }
inline const TerrainSection& current_section(const World& world) { return world.terrain.sections[static_cast<size_t>(world.terrain.currentIndex)]; }
inline const TerrainSection& next_section(const World& world) { return world.terrain.sections[static_cast<size_t>(1 - world.terrain.currentIndex)]; }
inline int16_t* ripple_current(World& world) { return world.playfield.grids[static_cast<size_t>(world.playfield.currentGrid)].data(); }
inline int16_t* ripple_previous(World& world) { return world.playfield.grids[static_cast<size_t>(1 - world.playfield.currentGrid)].data(); }
inline const int16_t* ripple_previous(const World& world) { return world.playfield.grids[static_cast<size_t>(1 - world.playfield.currentGrid)].data(); }
