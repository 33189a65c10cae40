// The player's keys: keys.cfg read and written, swaps instead of doubles, and the controls they steer.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixture.h"
#include "platform/clock.h"
#include "core/game_record.h"
#include "core/setting_lines.h"
#include "game/controls.h"
#include "game/key_bindings.h"
#include "shell/main_loop.h"

namespace {

// Several tests here open by expecting the default bindings and no keys file on disk, so each test
// relies on this fixture's set-up leaving them that way.
class KeyBindings : public GameTest {};

// Returns the entry for the action by value, indexed by the action's number, so a copy taken
// before a change does not follow it.
Binding binding(Action a)
{
    return keyBindings[static_cast<size_t>(a)];
}

// Builds the whole three-slot button array as it is stored, with unused slots set to NO_BUTTON, so
// it compares equal to a binding's buttons; buttons(PAD_A) gives {PAD_A, NO_BUTTON, NO_BUTTON}.
std::array<int8_t, BUTTONS_PER_ACTION> buttons(int a, int b = NO_BUTTON, int c = NO_BUTTON)
{
    return {static_cast<int8_t>(a), static_cast<int8_t>(b), static_cast<int8_t>(c)};
}

// Every key held by at most one action.
void expect_no_key_doubled()
{
    // Compares each pair of actions once, with a < b, so a shared key is reported with both action
    // names.
    for (int a = 0; a < ACTION_COUNT; a++)
        for (int b = a + 1; b < ACTION_COUNT; b++)
            EXPECT_NE(binding(static_cast<Action>(a)).key, binding(static_cast<Action>(b)).key)
                << ACTIONS[a].name << " and " << ACTIONS[b].name;
}

// Every pad button held by at most one action.
void expect_no_button_doubled()
{
    // Maps each button number to the action that claimed it; ACTION_COUNT marks a button no action
    // has yet. Every stored button must be below PAD_BUTTON_LIMIT to index it.
    std::array<int, PAD_BUTTON_LIMIT> holder;
    holder.fill(ACTION_COUNT);
    for (int a = 0; a < ACTION_COUNT; a++) {
        for (int8_t x : binding(static_cast<Action>(a)).buttons) {
            // Empty slots are NO_BUTTON in many actions at once and are not claims.
            if (x == NO_BUTTON)
                continue;
            // A second claim finds the slot already taken. The later action then takes it over, so
            // a third claim is still reported.
            EXPECT_EQ(holder[static_cast<size_t>(x)], ACTION_COUNT)
                << "button " << int(x) << " is " << ACTIONS[a].name << "'s and another's";
            holder[static_cast<size_t>(x)] = a;
        }
    }
}

// Matches by substring, so a case names only a telling piece of each message, not its whole
// wording.
bool mentions(const std::vector<std::string>& messages, const std::string& part)
{
    for (const std::string& m : messages)
        if (m.find(part) != std::string::npos)
            return true;
    return false;
}

TEST_F(KeyBindings, DefaultsAreTheGamesKeysAndButtons)
{
    EXPECT_EQ(binding(ACTION_THRUST).key, KEY_X);
    EXPECT_EQ(binding(ACTION_THRUST).buttons, buttons(PAD_A));
    EXPECT_EQ(binding(ACTION_TURN_LEFT).key, KEY_LEFT);
    EXPECT_EQ(binding(ACTION_TURN_LEFT).buttons, buttons(PAD_DPLEFT));
    EXPECT_EQ(binding(ACTION_PAUSE).key, KEY_SPACE);
    EXPECT_EQ(binding(ACTION_PAUSE).buttons, buttons(PAD_START));
    EXPECT_EQ(binding(ACTION_BACK).key, KEY_ESCAPE);
    // buttons_text writes a standard button by its lower-case name.
    EXPECT_EQ(buttons_text(binding(ACTION_BACK)), "b");
    EXPECT_EQ(buttons_text(binding(ACTION_FINE_TURN)), "leftshoulder");
    EXPECT_EQ(buttons_text(binding(ACTION_BOMB)), "rightshoulder");
    EXPECT_EQ(buttons_text(binding(ACTION_MENU_DOWN)), "dpdown");
    EXPECT_EQ(key_text(KEY_LEFT), "left");
    // Name lookup ignores case, and names may contain spaces; a name that matches nothing gives
    // KEY_UNKNOWN.
    EXPECT_EQ(key_from_name("Left"), KEY_LEFT);
    EXPECT_EQ(key_from_name("left ctrl"), KEY_LCTRL);
    EXPECT_EQ(key_from_name("no such key"), KEY_UNKNOWN);
    expect_no_key_doubled();
}

// Each case: a keys.cfg text, what it must leave bound, and a piece of each message it must give.
TEST_F(KeyBindings, ReaderTakesGoodLinesAndExplainsTheOthers)
{
    // The checked action may differ from the one a line sets, so a swap is seen on the action that
    // lost its key. The messages are pieces that must each be found.
    struct Case {
        const char* what;
        const char* text;
        Action action;
        Key key;
        std::array<int8_t, BUTTONS_PER_ACTION> pad;
        std::vector<std::string> messages;
    };
    // Thrust's default buttons, the expectation wherever a case leaves them alone.
    const std::array<int8_t, BUTTONS_PER_ACTION> a = buttons(PAD_A);
    // Worked swaps: "thrust=q, bomb=q" gives q to bomb, the later line, and bomb's old c to
    // thrust. "pad_fine_turn=rightshoulder,start" takes rightshoulder from bomb and start from
    // pause; bomb gets fine_turn's old leftshoulder, and pause is left with none.
    const Case cases[] = {
        {"good lines, comments, blanks and spaces", "# my keys\n\nthrust = w\r\npad_thrust=dpleft\nturn_left=a\n",
         ACTION_THRUST, KEY_W, buttons(PAD_DPLEFT), {"pad_turn_left has a, not dpleft"}},
        {"standard names in any case", "pad_bomb=Y, LeftStick,start\n", ACTION_BOMB, KEY_C,
         buttons(PAD_Y, PAD_LEFTSTICK, PAD_START), {"pad_pause has rightshoulder, not start"}},
        {"a pad's own buttons by number, as before", "pad_thrust=15,13, 10\n", ACTION_THRUST, KEY_X,
         buttons(PAD_RAW + 15, PAD_RAW + 13, PAD_RAW + 10), {}},
        {"names and numbers together", "pad_thrust=a,0\n", ACTION_THRUST, KEY_X, buttons(PAD_A, PAD_RAW), {}},
        {"no button", "pad_thrust=none\n", ACTION_THRUST, KEY_X, buttons(NO_BUTTON), {}},
        {"a name in capitals", "THRUST=Left Ctrl\n", ACTION_THRUST, KEY_LCTRL, a, {}},
        {"unknown action", "jump=j\nthrust=w\n", ACTION_THRUST, KEY_W, a, {"keys.cfg:1: unknown action \"jump\""}},
        {"no equals sign", "thrust w\n", ACTION_THRUST, KEY_X, a, {"keys.cfg:1: not an action=key"}},
        {"no such key", "thrust=warp\n", ACTION_THRUST, KEY_X, a, {"keys.cfg:1: no key is named so"}},
        {"empty key", "thrust=\n", ACTION_THRUST, KEY_X, a, {"no key is named so"}},
        {"the display key", "thrust=f11\n", ACTION_THRUST, KEY_X, a, {"f11 switches"}},
        {"a lock key", "thrust=caps lock\n", ACTION_THRUST, KEY_X, a, {"lock key"}},
        {"button out of range", "pad_thrust=32\n", ACTION_THRUST, KEY_X, a, {"0 to 31"}},
        {"volume button", "pad_thrust=16\n", ACTION_THRUST, KEY_X, a, {"16 and 17"}},
        {"no such button name", "pad_thrust=z\n", ACTION_THRUST, KEY_X, a, {"standard name"}},
        {"a name half right", "pad_thrust=dp\n", ACTION_THRUST, KEY_X, a, {"standard name"}},
        {"too many buttons", "pad_thrust=a,b,x,y\n", ACTION_THRUST, KEY_X, a, {"at most 3"}},
        {"the same action twice: the last line counts", "thrust=w\nthrust=q\n", ACTION_THRUST, KEY_Q, a,
         {"keys.cfg:2: thrust is set again (line 1)"}},
        {"a key another action has by default is swapped", "thrust=c\n", ACTION_BOMB, KEY_X,
         buttons(PAD_RIGHTSHOULDER), {"bomb has x, not c"}},
        {"two actions given one key: the later line keeps it", "thrust=q\nbomb=q\n", ACTION_THRUST, KEY_C, a,
         {"thrust has c, not q"}},
        {"a whole swapped set gives no message", "thrust=c\nbomb=x\n", ACTION_BOMB, KEY_X,
         buttons(PAD_RIGHTSHOULDER), {}},
        {"buttons taken from two actions: they share the old ones, never doubled",
         "pad_fine_turn=rightshoulder,start\n", ACTION_BOMB, KEY_C, buttons(PAD_LEFTSHOULDER),
         {"pad_bomb has leftshoulder, not rightshoulder", "pad_pause has none, not start"}},
    };
    // Earlier cases bind thrust to w, q and lctrl, yet later cases expect x, so each parse must
    // start again from the defaults.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name given here starts the line-numbered messages, as in "keys.cfg:1:".
        const std::vector<std::string> messages = parse_key_bindings(c.text, "keys.cfg");
        EXPECT_EQ(binding(c.action).key, c.key);
        EXPECT_EQ(binding(c.action).buttons, c.pad);
        // The count check fails on any unexpected extra message; the loop below checks that each
        // expected piece appears.
        EXPECT_EQ(messages.size(), c.messages.size());
        for (const std::string& part : c.messages)
            EXPECT_TRUE(mentions(messages, part)) << part << " not in: " << (messages.empty() ? "" : messages[0]);
        // Every line, whether taken, refused or swapped, must still leave each key and button with
        // only one action.
        expect_no_key_doubled();
        expect_no_button_doubled();
    }
}

// The names are the game's own: a file written with any build reads the same with every other,
// the keys whose names SDL 1.2-on-SDL 2 and SDL 2 tell otherwise included.
TEST_F(KeyBindings, KeyNamesAreTheGamesOwnAndReadBackAsWritten)
{
    const std::string text = "thrust=;\nbomb='\nfine_turn=[\nmenu_up=[8]\nmenu_down=[2]\nback=right super\n"
                             "pause=[+]\nturn_left=world 68\nturn_right=page down\n";
    // No messages: each of these names is one the reader knows.
    EXPECT_TRUE(parse_key_bindings(text, "keys.cfg").empty());
    const std::pair<Action, Key> expected[] = {
        {ACTION_THRUST, static_cast<Key>(';')}, {ACTION_BOMB, static_cast<Key>('\'')},
        {ACTION_FINE_TURN, static_cast<Key>('[')}, {ACTION_MENU_UP, KEY_KP8}, {ACTION_MENU_DOWN, KEY_KP2},
        {ACTION_BACK, KEY_RSUPER}, {ACTION_PAUSE, KEY_KP_PLUS},
        {ACTION_TURN_LEFT, static_cast<Key>(KEY_WORLD_0 + 68)}, {ACTION_TURN_RIGHT, KEY_PAGEDOWN},
    };
    for (const auto& [action, key] : expected)
        EXPECT_EQ(binding(action).key, key) << ACTIONS[action].name;
    // With every line already in force, the writer keeps the given text as it stands, so the
    // output must begin with it exactly.
    const std::string written = key_bindings_text(text);
    EXPECT_EQ(written.rfind(text, 0), 0u) << written;
    // Every key with a name is found by it, and only by it.
    int named = 0;
    // Key 0 is skipped; keys without a name of their own give "unknown key" and are not counted.
    for (int k = 1; k < KEY_COUNT; k++) {
        const std::string name = key_text(static_cast<Key>(k));
        if (name == "unknown key")
            continue;
        named++;
        // The round trip also shows that no two keys share a name.
        EXPECT_EQ(key_from_name(name), k) << name;
    }
    // Pins the size of the name table: adding or dropping a named key changes this count.
    EXPECT_EQ(named, 231);
}

TEST_F(KeyBindings, SwappedNotDoubled)
{
    // bind_key returns the action that gave up the key; thrust's old x goes to that action.
    EXPECT_EQ(bind_key(ACTION_THRUST, KEY_UP), ACTION_MENU_UP);
    EXPECT_EQ(binding(ACTION_THRUST).key, KEY_UP);
    EXPECT_EQ(binding(ACTION_MENU_UP).key, KEY_X);
    // ACTION_COUNT means no action held w, so no other binding changes.
    EXPECT_EQ(bind_key(ACTION_THRUST, KEY_W), ACTION_COUNT);
    EXPECT_EQ(binding(ACTION_MENU_UP).key, KEY_X);

    // A button leaves the action that had it; one left with none takes the chooser's old ones.
    parse_key_bindings("pad_thrust=a,x,y\n", "keys.cfg");
    // The button moves from thrust to bomb; thrust keeps its other two, closed up as a, y.
    EXPECT_EQ(bind_button(ACTION_BOMB, PAD_X), ACTION_THRUST);
    EXPECT_EQ(binding(ACTION_BOMB).buttons, buttons(PAD_X));
    EXPECT_EQ(binding(ACTION_THRUST).buttons, buttons(PAD_A, PAD_Y));
    // Bomb, left with no button, takes pause's old start.
    EXPECT_EQ(bind_button(ACTION_PAUSE, PAD_X), ACTION_BOMB);
    EXPECT_EQ(binding(ACTION_PAUSE).buttons, buttons(PAD_X));
    EXPECT_EQ(binding(ACTION_BOMB).buttons, buttons(PAD_START));
    // A pad's own button is one of its own, whatever the standard button of that number.
    EXPECT_EQ(bind_button(ACTION_BACK, PAD_RAW + 1), ACTION_COUNT);
    EXPECT_EQ(buttons_text(binding(ACTION_BACK)), "1");
    EXPECT_EQ(buttons_text(binding(ACTION_THRUST)), "a,y");
}

TEST_F(KeyBindings, WriterKeepsThePlayersLinesAndReadsBackTheSame)
{
    // A comment, an unknown action, thrust set twice, an unreadable button list and a blank line:
    // each must survive or go as the writer's rules say.
    const std::string old_text = "# mine\nthrust=w\njump=j\nthrust=q\npad_thrust=broken\n\n";
    parse_key_bindings(old_text, "keys.cfg");
    bind_key(ACTION_BOMB, KEY_B);
    bind_button(ACTION_BACK, PAD_RAW + 8);
    bind_button(ACTION_PAUSE, PAD_GUIDE);
    // The writer is given the old text so it can keep the player's lines in their places.
    const std::string text = key_bindings_text(old_text);
    // The comment, the unknown line and the blank line stay where they were; thrust's first line
    // takes the value in force and its later one goes; the actions it lacked follow.
    EXPECT_EQ(text.rfind("# mine\nthrust=q\njump=j\npad_thrust=a\n\nturn_left=left\n", 0), 0u) << text;
    // Actions missing from the old text are appended: a pad's own button as a number, a standard
    // one by name.
    EXPECT_NE(text.find("bomb=b\n"), std::string::npos);
    EXPECT_NE(text.find("pad_back=8\n"), std::string::npos);
    EXPECT_NE(text.find("pad_pause=guide\n"), std::string::npos);
    // Snapshot of the bindings in force, then a reset, so the reread alone must rebuild them.
    const auto before = keyBindings;
    key_bindings_defaults();
    const std::vector<std::string> messages = parse_key_bindings(text, "keys.cfg");
    // The only message left is for the jump line: the second thrust line and the broken pad line
    // are gone from the written text.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(mentions(messages, "unknown action \"jump\""));
    for (int a = 0; a < ACTION_COUNT; a++) {
        EXPECT_EQ(keyBindings[static_cast<size_t>(a)].key, before[static_cast<size_t>(a)].key) << ACTIONS[a].name;
        EXPECT_EQ(keyBindings[static_cast<size_t>(a)].buttons, before[static_cast<size_t>(a)].buttons);
    }
}

TEST_F(KeyBindings, FileIsWrittenWholeAndReadAtTheNextStart)
{
    // file_size gives -1 for a file that does not exist.
    EXPECT_EQ(file_size(KEYS_FILE_NAME), -1);   // nothing is written until the player changes a key
    bind_key(ACTION_THRUST, KEY_W);
    // save_key_bindings returns 1 when it has written the file.
    ASSERT_EQ(save_key_bindings(KEYS_FILE_NAME), 1);
    const std::string text = read_file(KEYS_FILE_NAME);
    // The written file opens with a comment line.
    EXPECT_EQ(text[0], '#');
    EXPECT_NE(text.find("\nthrust=w\n"), std::string::npos);
    // After the save, no file named keys.cfg.new remains beside keys.cfg.
    EXPECT_EQ(file_size("keys.cfg.new"), -1);
    key_bindings_defaults();
    load_key_bindings(KEYS_FILE_NAME);
    EXPECT_EQ(binding(ACTION_THRUST).key, KEY_W);
    // With the file gone the defaults come back.
    std::remove(KEYS_FILE_NAME);
    // Loading with no file puts back the default keys, even over the w loaded above.
    load_key_bindings(KEYS_FILE_NAME);
    EXPECT_EQ(binding(ACTION_THRUST).key, KEY_X);
}

TEST_F(KeyBindings, AFileOfAnySizeAPlayerWritesIsReadWholeAndALargerOneIsNeverRewritten)
{
    // Over 64 KiB of the player's notes, their keys after them.
    std::string notes;
    // 70 KiB of notes, more than 64 KiB, with the bindings placed after them.
    while (notes.size() < 70 * 1024)
        notes += "# a line of the player's notes, kept whatever the game writes\n";
    write_file(KEYS_FILE_NAME, notes + "thrust=w\npad_bomb=20\n");
    load_key_bindings(KEYS_FILE_NAME);
    EXPECT_EQ(binding(ACTION_THRUST).key, KEY_W);
    // Number 20 is read as the pad's own button 20.
    EXPECT_EQ(binding(ACTION_BOMB).buttons, buttons(PAD_RAW + 20));
    // "Defaults" on the Controls page: the lines take the default values, the notes all stay.
    key_bindings_defaults();
    ASSERT_EQ(save_key_bindings(KEYS_FILE_NAME), 1);
    const std::string saved = read_file(KEYS_FILE_NAME);
    // Each line now holds its default value, so raw 20 comes back as rightshoulder, and every note
    // before it is kept.
    EXPECT_EQ(saved.rfind(notes + "thrust=x\npad_bomb=rightshoulder\n", 0), 0u) << "the player's lines were cut";

    // Larger than any keys file: not read, and not rewritten.
    const std::string huge = std::string(SETTING_FILE_LIMIT, '#') + "\nthrust=w\n";
    write_file(KEYS_FILE_NAME, huge);
    testing::internal::CaptureStderr();
    load_key_bindings(KEYS_FILE_NAME);
    const std::string said = testing::internal::GetCapturedStderr();
    // The refusal goes to stderr as this message, which names the limit in KiB.
    EXPECT_NE(said.find("Couldn't read keys.cfg (larger than 1024 KiB): playing with the default keys"),
              std::string::npos)
        << said;
    EXPECT_EQ(binding(ACTION_THRUST).key, KEY_X);
    bind_key(ACTION_THRUST, KEY_Q);
    // The save returns 0 and leaves the file as it was, so a file too large to read is never
    // replaced by the defaults.
    EXPECT_EQ(save_key_bindings(KEYS_FILE_NAME), 0);
    EXPECT_EQ(read_file(KEYS_FILE_NAME), huge);
}

TEST_F(KeyBindings, FileThatCannotBeReadIsLeftAlone)
{
    // A folder of that name stands for anything that is there but cannot be read as a file.
    ASSERT_EQ(mkdir(KEYS_FILE_NAME, 0755), 0);
    load_key_bindings(KEYS_FILE_NAME);
    EXPECT_EQ(binding(ACTION_THRUST).key, KEY_X);
    bind_key(ACTION_THRUST, KEY_W);
    // The save fails with 0, and the directory stays where it was.
    EXPECT_EQ(save_key_bindings(KEYS_FILE_NAME), 0);
    struct stat st;
    ASSERT_EQ(stat(KEYS_FILE_NAME, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(KeyBindings, ControlsFollowThePlayersKeys)
{
    write_file(KEYS_FILE_NAME, "thrust=w\nturn_left=a\nback=q\n");
    load_key_bindings(KEYS_FILE_NAME);
    struct Case {
        Key key;
        // Points at the ControlState flag this case checks, so one loop covers select, left and
        // escape.
        bool ControlState::*flag;
        bool held;
    };
    // Each rebound key sets its flag, and the default key it replaced no longer does.
    const Case cases[] = {
        {KEY_W, &ControlState::select, true}, {KEY_X, &ControlState::select, false},
        {KEY_A, &ControlState::left, true},   {KEY_LEFT, &ControlState::left, false},
        {KEY_Q, &ControlState::escape, true}, {KEY_ESCAPE, &ControlState::escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(key_text(c.key));
        // Clears every key first, so only the case's one key is held.
        release_all_keys();
        set_key(c.key, true);
        sample_controls(world, sample_frame_input(ticks_ms()));
        EXPECT_EQ(world.counters.controls.*c.flag, c.held);
        // On the name page a key that types is typing, not a control.
        EXPECT_FALSE(read_controls(true).*c.flag);
    }
    release_all_keys();
    set_key(KEY_W, true);
    world.gameRecord.gameMode = GAME_MODE_ARCADE;
    // playMode 0 means no recording, so only the input byte is under test.
    world.gameRecord.playMode = 0;   // not recording: only the byte is under test
    sample_controls(world, sample_frame_input(ticks_ms()));
    // Packs the sampled controls into the input byte; w alone, now bound to thrust, gives exactly
    // INPUT_THRUST.
    form_input_byte(world);
    EXPECT_EQ(world.counters.inputByte, INPUT_THRUST);
}

}  // namespace
