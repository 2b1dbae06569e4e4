// The COM player's data: speed tables by COM level, scoring strategies by character and the
// weights of the four column evaluators.
#pragma once

#include <array>

namespace field {

inline constexpr int kComLevelCount = 17;  // levels 0..16
inline constexpr int kTopComLevel = 16;    // the hidden level with its own planning style

using ComLevelTable = std::array<int, kComLevelCount>;

// Frames per launcher step while the top row is empty and HP is below 5000.
inline constexpr ComLevelTable kMovePeriodA = {22, 22, 20, 18, 16, 14, 12, 10, 8, 7, 6, 5, 4, 3, 3, 2, 1};
// Frames per launcher step otherwise.
inline constexpr ComLevelTable kMovePeriodB = {25, 20, 18, 16, 14, 12, 10, 8, 7, 6, 5, 4, 3, 3, 2, 2, 1};
// The COM clock after a launch; the next plan comes when it reaches 1.
inline constexpr ComLevelTable kRestartClock = {-30, -30, -30, -30, -30, -30, -30, -30, -30,
                                                -30, -30, -30, -30, -30, -30, -30, -1};
// The COM clock must have reached this before the COM launches.
inline constexpr ComLevelTable kLaunchDelay = {100, 80, 64, 51, 41, 32, 24, 18, 13, 10, 8, 6, 3, 1, 1, 1, 1};

enum class Evaluator : int { E1 = 0, E2 = 1, E3 = 2, E4 = 3 };

// How a COM scores columns.
struct ComStrategy {
    bool settleSimulation;
    Evaluator evaluator;
    bool chainSetup;
};

// By character 0..11; characters outside 0..11 play character 6's strategy.
inline constexpr std::array<ComStrategy, 12> kComStrategies = {{
    {false, Evaluator::E1, false},  // 0
    {false, Evaluator::E2, true},   // 1
    {false, Evaluator::E1, true},   // 2
    {true, Evaluator::E1, false},   // 3
    {false, Evaluator::E4, false},  // 4
    {true, Evaluator::E2, false},   // 5
    {false, Evaluator::E2, false},  // 6
    {false, Evaluator::E4, true},   // 7
    {true, Evaluator::E2, true},    // 8
    {true, Evaluator::E4, true},    // 9
    {true, Evaluator::E1, true},    // 10
    {true, Evaluator::E4, false},   // 11
}};
inline constexpr int kFallbackStrategyCharacter = 6;
// Level 16 plays this whatever the character.
inline constexpr ComStrategy kTopLevelStrategy = {true, Evaluator::E3, true};

// The terms of a column evaluation, in the order they are tested.
enum EvalTerm : int {
    TermFullColumn,
    TermBelow,
    TermBelowDeeper,
    TermBelowLeft,
    TermBelowRight,
    TermLeft,
    TermLeftFurther,
    TermLeftAbove,
    TermLeftBelow,
    TermRight,
    TermRightFurther,
    TermRightAbove,
    TermRightBelow,
    TermMultiMatch,
    kEvalTermCount
};

// Weight of each term by evaluator.
inline constexpr std::array<std::array<int, kEvalTermCount>, 4> kEvaluatorWeights = {{
    {-255, 20, 1, 1, 1, 20, 1, 1, 1, 20, 1, 1, 1, 10},           // E1
    {-255, 10, 20, 20, 20, 10, 20, 20, 20, 10, 20, 20, 20, 20},  // E2
    {-255, 10, 20, 20, 20, 10, 20, 20, 20, 10, 20, 20, 20, 10},  // E3
    {-255, 20, 30, 30, 30, 1, 10, 10, 10, 1, 10, 10, 10, 10},    // E4
}};

inline constexpr int kStarTermBonus = 100;
inline constexpr int kChainSetupBonus = 1;

}  // namespace field
