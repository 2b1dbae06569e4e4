// Both players' keyboard keys: giving a key to a row (swaps and refusals), player 2's own file,
// and who reads which keys by the joypad count.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"

#include "support/stored_files_fixture.h"
#include "ui/input.h"
#include "ui/input_routing.h"

namespace {

using KeyboardKeys = StoredFilesFixture;

// H (35) is in no default row, so the cases below use it as a free key. F (33) and G (34) are
// player 2's defaults for A and B, and I (23) is the default for up.
constexpr int kKeyF = 33, kKeyG = 34, kKeyH = 35, kKeyI = 23, kKeyReturn = 28;

// Fourteen key lines in row order, the key code as the third number (0 where the row has no key),
// then a last line whose leading 1 means player 2's keys are on. The first entry "0 0 23" and the
// last line "1 0 0" with its break are six characters each, which the edits in the file test below
// count on.
std::string defaultP2File() {
    return "0 0 23\n0 0 38\n0 0 37\n0 0 36\n0 0 33\n0 0 34\n0 0 47\n0 0 0\n0 0 0\n0 0 0\n0 0 19\n0 0 20\n"
           "0 0 0\n0 0 28\n1 0 0\n";
}

// Each case starts from fresh defaults, so none depends on the one before. A refused key must
// leave both the row asked for and the other row as they were.
TEST(KeyBindings, SwapWithinAPlayerRefuseTheOtherPlayersAndTheExitKey) {
    struct Case {
        const char* what;
        int player, row, code;
        KeyBinding result;
        int rowKey, otherRow, otherRowKey;  // the row's key after, and another row's
    };
    // A swap is checked from both ends: A starts with Z and B with X, so giving X to A must leave
    // X on A and Z on B, with no row left empty.
    const Case cases[] = {
        {"a free key", 1, ROW_A, kKeyH, KeyBinding::Bound, kKeyH, ROW_B, kit::KEY_X},
        {"player 1's B key swaps", 1, ROW_A, kit::KEY_X, KeyBinding::Swapped, kit::KEY_X, ROW_B, kit::KEY_Z},
        {"a direction swaps too", 1, ROW_START, kit::KEY_UP, KeyBinding::Swapped, kit::KEY_UP, ROW_UP,
         kit::KEY_SPACE},
        // Rows 7..9 are never read from the keyboard: their keys neither swap nor block.
        {"a spare row's key", 1, ROW_A, kit::KEY_S, KeyBinding::Bound, kit::KEY_S, 8, kit::KEY_S},
        {"the same key", 1, ROW_A, kit::KEY_Z, KeyBinding::Unchanged, kit::KEY_Z, ROW_B, kit::KEY_X},
        {"player 2's key", 1, ROW_A, kKeyF, KeyBinding::OtherPlayers, kit::KEY_Z, ROW_B, kit::KEY_X},
        {"player 1's key", 2, ROW_A, kit::KEY_Z, KeyBinding::OtherPlayers, kKeyF, ROW_B, kKeyG},
        {"player 1's replay key", 2, ROW_A, kit::KEY_Q, KeyBinding::OtherPlayers, kKeyF, ROW_B, kKeyG},
        {"player 2 swaps in its own keys", 2, ROW_A, kKeyG, KeyBinding::Swapped, kKeyG, ROW_B, kKeyF},
        {"player 2 takes a spare row's key", 2, ROW_UP, kit::KEY_A, KeyBinding::Bound, kit::KEY_A, ROW_A,
         kKeyF},
        {"the exit key", 1, ROW_A, kit::KEY_ESCAPE, KeyBinding::ExitKey, kit::KEY_Z, ROW_EXIT,
         kit::KEY_ESCAPE},
        {"the exit key for player 2", 2, ROW_START, kit::KEY_ESCAPE, KeyBinding::ExitKey, kKeyReturn, ROW_A,
         kKeyF},
        {"no key", 2, ROW_A, 300, KeyBinding::NoKey, kKeyF, ROW_B, kKeyG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputState input;
        input.setDefaultKeyConfig();
        // The copy has to be taken before bindKey, as it is what the untouched columns are
        // compared with; 3 - player turns 1 into 2 and 2 into 1.
        const InputState before = input;
        EXPECT_EQ(input.bindKey(c.player, c.row, c.code), c.result);
        EXPECT_EQ(input.keyOf(c.player, c.row), c.rowKey);
        EXPECT_EQ(input.keyOf(c.player, c.otherRow), c.otherRowKey);
        // The other player's keys never change.
        for (int row = 0; row < kKeyRows; ++row)
            EXPECT_EQ(input.keyOf(3 - c.player, row), before.keyOf(3 - c.player, row)) << row;
        // Binding a keyboard key must not disturb either player's joypad column.
        for (int row = 0; row < kKeyRows; ++row) {
            EXPECT_EQ(input.keyConfig[row][COL_P1_PAD], before.keyConfig[row][COL_P1_PAD]);
            EXPECT_EQ(input.keyConfig[row][COL_P2_PAD], before.keyConfig[row][COL_P2_PAD]);
        }
    }
}

TEST(KeyBindings, PlayerTwosDefaultsAreClearOfPlayerOnesKeys) {
    InputState input;
    input.setDefaultKeyConfig();
    // Only the rows read from the keyboard are walked for player 2, since its other rows hold 0 by
    // default.
    for (int r2 : kKeyboardRows) {
        EXPECT_NE(input.p2Keys[r2], 0) << r2;
        // All of player 1's rows count here, even the spare ones whose keys bindKey would let
        // player 2 take.
        for (int r1 = 0; r1 < kKeyRows; ++r1) {
            EXPECT_NE(input.p2Keys[r2], input.keyConfig[r1][COL_KEY]) << r2;
        }
        // Two rows sharing a key would both react to one press.
        for (int other : kKeyboardRows)
            if (other != r2) {
                EXPECT_NE(input.p2Keys[r2], input.p2Keys[other]);
            }
    }
}

TEST_F(KeyboardKeys, PlayerTwosFileRoundTripsAndABadOneGivesTheDefaultsAndStays) {
    InputState input;
    input.p2KeyFilePath = "SaveData/keyData2P.dat";
    EXPECT_FALSE(input.loadP2Keys());  // missing
    for (const std::string& missing : kit::headless::missingFiles())
        EXPECT_NE(missing, input.p2KeyFilePath) << "an optional file is not reported missing";
    // The failed load above must not have disturbed the built-in keys, because this save has to
    // write exactly the defaults.
    input.saveP2Keys();
    EXPECT_EQ(dir.read("SaveData/keyData2P.dat"), defaultP2File());

    input.bindKey(2, ROW_UP, kKeyH);
    input.p2KeysOn = false;
    input.saveP2Keys();
    InputState loaded;
    loaded.p2KeyFilePath = input.p2KeyFilePath;
    // A new InputState already holds the defaults, so the keys are zeroed to make sure the values
    // compared below came from the file.
    loaded.p2Keys.fill(0);
    ASSERT_TRUE(loaded.loadP2Keys());
    EXPECT_EQ(loaded.p2Keys, input.p2Keys);
    EXPECT_FALSE(loaded.p2KeysOn);

    std::string noFinalBreak = defaultP2File();
    noFinalBreak.pop_back();
    std::string outOfRange = defaultP2File();
    // Only the number changes and the line break stays, so the layout is still right and the load
    // has to refuse the value itself.
    outOfRange.replace(0, 6, "0 0 256");
    std::string negative = defaultP2File();
    negative.replace(0, 6, "0 0 -5");
    std::string switchNotABit = defaultP2File();
    switchNotABit.replace(switchNotABit.size() - 6, 6, "2 0 0\n");
    const std::string withoutSwitch = defaultP2File().substr(0, defaultP2File().size() - 6);
    // The list runs from empty and cut-off text to right layouts with one wrong value, then plain
    // text, 500 zero bytes and one run of 100000 digits.
    const std::string bad[] = {
        "",       "0 0 23\n0 0 38\n", noFinalBreak, withoutSwitch,          outOfRange,
        negative, switchNotABit,      "garbage\n",  std::string(500, '\0'), std::string(100000, '7')};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 20));
        dir.write("SaveData/keyData2P.dat", text);
        InputState s;
        s.p2KeyFilePath = input.p2KeyFilePath;
        // The marker 24 is neither 0 nor the default 23. In the bad switch case every key line is
        // good and only the last line fails, so a load that stored rows as it read them would
        // leave 23 here.
        s.p2Keys[ROW_UP] = kKeyI + 1;  // what a failed load leaves is the caller's to default
        EXPECT_FALSE(s.loadP2Keys());
        EXPECT_EQ(s.p2Keys[ROW_UP], kKeyI + 1);
        EXPECT_EQ(dir.read("SaveData/keyData2P.dat"), text) << "the player's file is kept as it was";
    }
}

// Who reads which keys, in versus, by pad count and whether player 2's keys are on.
TEST(ButtonRouting, PlayerTwosKeysCountBesideWhatThePadCountGives) {
    using S = ButtonSource;
    struct Case {
        int pads;
        bool p2Keys;
        ButtonSource player1, player2, pauser2;
    };
    // Player 1's source depends on the pad count alone. With one pad the keyboard passes to player
    // 2, and with none player 2 has no source until its own keys are on, though it can still work
    // the pause menu from the keyboard.
    const Case cases[] = {
        {0, false, S::Pad1OrKeys, S::None, S::KeysOnly},
        {1, false, S::Pad1Only, S::KeysOnly, S::KeysOnly},
        {2, false, S::Pad1OrKeys, S::Pad2Only, S::Pad2Only},
        {0, true, S::Pad1OrKeys, S::Keys2Only, S::Keys2Only},
        {1, true, S::Pad1Only, S::KeysOnly.with(S::KEYS2), S::KeysOnly.with(S::KEYS2)},
        {2, true, S::Pad1OrKeys, S::Pad2Only.with(S::KEYS2), S::Pad2Only.with(S::KEYS2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pads << " pads, player 2's keys " << c.p2Keys);
        EXPECT_EQ(playerSource(1, c.pads, false, true, c.p2Keys), c.player1);
        EXPECT_EQ(playerSource(2, c.pads, false, true, c.p2Keys), c.player2);
        EXPECT_EQ(pauseMenuSource(2, c.pads, true, c.p2Keys), c.pauser2);
        // With the third argument true, player 2 is the computer whatever the pads and keys are.
        EXPECT_EQ(playerSource(2, c.pads, true, true, c.p2Keys), S::Com);
    }

    // A part pressed anew counts even while another part holds the same button.
    InputState input;
    input.setDefaultKeyConfig();
    const ButtonSource both = S::Pad2Only.with(S::KEYS2);
    // The same value in this frame and the previous one makes the button held but not newly
    // pressed.
    input.pad[1] = input.prevPad[1] = 128;
    EXPECT_FALSE(sourcePressed(input, both, ROW_A));
    EXPECT_TRUE(sourceHeld(input, both, ROW_A));
    // F is player 2's default for A and was up in the previous frame, so this part alone supplies
    // the new press; the pad by itself still reports none.
    input.key[kKeyF] = 1;
    EXPECT_TRUE(sourcePressed(input, both, ROW_A));
    EXPECT_FALSE(sourcePressed(input, S::Pad2Only, ROW_A));
    EXPECT_FALSE(sourcePressed(input, S::Pad1OrKeys, ROW_A)) << "player 2's keys are not player 1's";
}

}  // namespace
