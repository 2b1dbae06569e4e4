// One player's playing field: the grid, the launcher and its NEXT queue, the rising floor,
// erasing and chains, score, HP, attack bookkeeping, the character and the COM player.
#pragma once

#include <array>
#include <cstdint>

#include "field/block_grid.h"
#include "field/character_table.h"
#include "field/field_media.h"
#include "field/field_rules.h"

enum class FieldPhase : int { Idle = 0, Erase = 1, EraseWait = 2, Settle = 3, SettleWait = 4 };
enum class LaunchPhase : int { Ready = 0, Flying = 1, Landed = 2, Advance = 3 };

// A field is driven by its screen: setUp and setCharacter per round, then every frame update
// (or updateStopped), the input operations or comThink, checkKnockout and draw.
class PlayerField {
public:
    PlayerField();
    PlayerField(const PlayerField&) = delete;
    PlayerField& operator=(const PlayerField&) = delete;

    void setUp(int handicap, int playerNo, int seed, bool isCom, bool versus, int comLevel, int mode,
               const field::FieldRules& rules);
    void setCharacter(int character);
    void releaseRoundImages();

    void update(int playFrame, bool opponentChaining);
    void updateStopped(int screenState, bool opponentChaining, int opponentHp);
    bool checkKnockout();
    void draw(int screenState);

    void launch();
    void boostRise();
    void moveLeft();
    void moveRight();
    void comThink();

    // Shared grid rules.
    void computeGroups(int lastRow);
    int columnTop(int column) const;
    bool topRowEmpty() const;
    bool allColumnsTopped() const;
    // Every point reaches the field through here: it cancels incoming attack, the rest is sent.
    void addPoints(int points);

    int outcome = 0;  // 0 new, 1 alive, 3 HP ran out, 4 knocked out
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
    std::array<int, 2> shownScore{};
    int incoming = 0;
    int incomingReady = 0;
    int outgoing = 0;
    int shownIncoming = 0;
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
    int fxClock = 0;
    int stepPoints = 0;
    std::array<int, field::kColumns> columnSpace{};
    int calmFrames = 60;
    int faceFrameCounter = 0, faceCell = 0, blinkClock = 0;
    std::array<int, 4> faceFrameLengths = field::kFaceFrameLengths[0];
    int faceState = 0;  // 0 normal, 1 danger; chosen by draw
    bool erasedThisStep = false;
    int bestChain = 0;  // longest chain of the round; screens raise maxChain from it

    // COM player state.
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

    field::FieldRules rules;
    field::FieldMedia media;

private:
    void dangerStep();
    void launcherStep();
    void flightStep();
    void phaseStep(bool riseAllowed);
    void riseStep();
    void newRow();
    void levelStep(int playFrame);
    void eraseStep();
    void starEffect();
    void waitStep(FieldPhase next);
    void settleStep();
    void pushDown();
    void advanceQueue();
    void fireLauncher();
    int randomColour() const;
    int attackRate() const;
    bool ability(int who) const;
    bool anyGroupOfThree(int lastRow) const;

    friend struct ComPlayer;
};

// Moves each field's produced attack into the other field's incoming attack, whose shown count
// starts again from 0 when something arrives. Both play screens and the COM match use it.
void exchangeAttacks(PlayerField& field1, PlayerField& field2);
