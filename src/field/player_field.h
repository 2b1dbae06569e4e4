// One player's playing field: the grid, the launcher and its NEXT queue, the rising floor,
// erasing and chains, score, HP, attack bookkeeping, the character and the COM player.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "field/block_grid.h"
#include "field/character_table.h"
#include "field/field_media.h"
#include "field/field_rules.h"
#include "field/play_state.h"
#include "platform/kit.h"

enum class FieldPhase : int { Idle = 0, Erase = 1, EraseWait = 2, Settle = 3, SettleWait = 4 };
enum class LaunchPhase : int { Ready = 0, Flying = 1, Landed = 2, Advance = 3 };
// How the field's round stands; checkKnockout moves it on.
enum class FieldOutcome : int { New = 0, Alive = 1, HpOut = 3, KnockedOut = 4 };

// The rules state of a field: everything the game's rules read and write, as plain data. Copying
// it (with the COM memory and the random generator) copies the field's game exactly. A new member
// joins the match checksum (match_state.cpp) as well.
struct FieldState {
    FieldOutcome outcome = FieldOutcome::New;
    int playerNo = 1;
    bool versus = false;
    int leftHeld = 0, rightHeld = 0;

    field::CellGrid cells{};
    field::CellGrid groupSize{};
    field::CellGrid eraseFlash{};
    field::MarkGrid starFlag{};

    field::ChainTable chainTable = field::kPlainChainTable;
    std::array<int, 5> nextQueue{};
    int starCountdown = 0;
    int starBias = 0;
    int starHitColour = 0;
    int risePixels = 0;
    double riseAccum = 0.0;
    double riseSpeed = 1.0;
    int launchColumn = 3, launchY = -26;
    int cursorColumn = 3;
    int colourCount = field::kColourCount;
    int chain = 0;
    int score = 0;
    int incoming = 0;
    int incomingReady = 0;
    int outgoing = 0;
    int erasedTotal = 0;
    int level = 1;
    double hp = 10000.0;
    int chainMarkColumn = 0, chainMarkRow = 0;
    FieldPhase phase = FieldPhase::Idle;
    LaunchPhase launchPhase = LaunchPhase::Ready;
    double waitTimer = 0.0;
    int launchWait = 0;
    int nextLevelFrame = 360;
    bool isCom = false;
    int comLevel = 0;
    int character = 0;
    double powerFactor = 1.0;
    double paceFactor = 1.0;
    int fxClock = 0;  // effect clock: alarm rhythm, shake, knock-out
    int stepPoints = 0;
    std::array<int, field::kColumns> columnSpace{};
    int calmFrames = 60;
    bool erasedThisStep = false;
    int bestChain = 0;  // longest chain of the round; screens raise maxChain from it

    field::FieldRules rules;

    bool operator==(const FieldState&) const = default;
};

// What the COM player remembers between frames: its clock, its target and its latest plan. A new
// member joins the match checksum (match_state.cpp) as well.
struct ComMemory {
    int comClock = 0;
    int comTarget = 3;
    int comHold = 2;
    std::array<int, field::kColumns> comScores{};
    std::array<int, field::kColumns> comTops{};
    int comLowestTop = 14;
    std::array<int, field::kColumns> comBestFlags{};
    int comBestScore = 0, comBestCount = 0;
    field::CellGrid comCells{};
    field::MarkGrid comStars{};

    bool operator==(const ComMemory&) const = default;
};

// What only the screen shows: the face animation, the counters running towards their values,
// and the pictures and sounds.
struct FieldPresentation {
    std::array<int, 2> shownScore{};
    int shownIncoming = 0;
    int drawnIncoming = 0;  // the attack counter drawn this frame (before it counts on)
    int faceFrameCounter = 0, faceCell = 0, blinkClock = 0;
    std::array<int, 4> faceFrameLengths = field::kFaceFrameLengths[0];
    int faceState = 0;     // 0 normal, 1 danger; chosen before each drawing
    int blockPicture = 1;  // the block pattern 1..6 whose pictures show
    field::FieldMedia media;
};

// A field is driven by its match: setUp and setCharacter per round, then every frame update (or
// updateStopped), the input operations or comThink, checkKnockout and floorHp, all drawing from
// the match's random generator. Its state is held in three parts: the rules state, the COM memory
// and the presentation; the first two are plain data and can be saved and restored by copying.
// The rules never touch the pictures or sounds: the sounds a frame asks for collect in
// soundEvents for the screen to play. The screen steps the presentation with present once a
// frame, whether the frame is drawn or not, and draw only reads.
class PlayerField : public FieldState, public ComMemory, public FieldPresentation {
public:
    PlayerField();
    PlayerField(const PlayerField&) = delete;
    PlayerField& operator=(const PlayerField&) = delete;

    void setUp(kit::RandomState& random, int handicap, int playerNo, int seed, bool isCom, bool versus,
               int comLevel, const field::FieldRules& rules);
    void setCharacter(int character);
    // The pictures and sounds of a field set up with its character: the interface (unless kept
    // from the first round of a survival run), the blocks and the character's faces. The rules
    // never need them; they are loaded, drawn and released with the drawing code.
    void loadMedia(bool withInterface);
    void releaseRoundImages();

    void update(kit::RandomState& random, int playFrame, bool opponentChaining);
    void updateStopped(kit::RandomState& random, PlayState screenState, bool opponentChaining,
                       int opponentHp);
    bool checkKnockout();
    // The last rule of every frame: HP that fell below 0 stands at 0 from here on.
    void floorHp() {
        if (hp <= 0) hp = 0;
    }
    // The faces move on by one frame of the rules' step: once for every frame the round newly
    // played (not for frames a rollback plays again), before that frame's present.
    void animate(FieldStep step);
    // One frame of presentation (face state, counters running towards their values), every
    // frame the screen shows, drawn or not.
    void present(PlayState screenState);
    void draw(PlayState screenState) const;

    void launch();
    void boostRise();
    void moveLeft();
    void moveRight();
    void comThink(kit::RandomState& random);

    // Shared grid rules.
    void computeGroups(int lastRow);
    int columnTop(int column) const;
    bool topRowEmpty() const;
    bool allColumnsTopped() const;
    // Every point reaches the field through here: it cancels incoming attack, the rest is sent.
    void addPoints(int points);

    FieldState& rulesState() { return *this; }
    const FieldState& rulesState() const { return *this; }
    ComMemory& comMemory() { return *this; }
    const ComMemory& comMemory() const { return *this; }
    // Puts a saved game back; the shown counters jump to their values.
    void restore(const FieldState& state, const ComMemory& com);

    // The sounds asked for since the owner last cleared them, one bit a FieldSound.
    std::uint32_t soundEvents = 0;
    void hear(field::FieldSound sound) { soundEvents |= 1u << sound; }

private:
    void dangerStep();
    void launcherStep(kit::RandomState& random);
    void flightStep();
    void phaseStep(kit::RandomState& random, bool riseAllowed);
    void riseStep(kit::RandomState& random);
    void newRow(kit::RandomState& random);
    void levelStep(int playFrame);
    void eraseStep(kit::RandomState& random);
    void starEffect(kit::RandomState& random);
    void waitStep(FieldPhase next);
    void settleStep();
    void pushDown();
    void advanceQueue(kit::RandomState& random);
    void fireLauncher();
    int randomColour(kit::RandomState& random) const;
    int attackRate() const;
    bool ability(int who) const;
    bool anyGroupOfThree(int lastRow) const;

    friend struct ComPlayer;
};

static_assert(std::is_trivially_copyable_v<FieldState>);
static_assert(std::is_trivially_copyable_v<ComMemory>);

// Moves each field's produced attack into the other field's incoming attack, whose shown count
// starts again from 0 when something arrives. Both play screens and the COM match use it.
void exchangeAttacks(PlayerField& field1, PlayerField& field2);
