/*
 * Puts parts of the global gameSettings back to defaults, in layers: resetRules is the core,
 * resetCharactersAndRules adds the characters, and the wider resets call one of these and then set
 * more. The clear functions leave the rules alone and zero player choices or results.
 */
#include "data/settings_resets.h"

#include "data/game_settings.h"

void resetRules() {
    GameSettings& s = gameSettings;
    s.blockPattern = s.bgmNumber = 0;
    s.abilitiesOn = 1;
    s.attackRate = 100;
}

void resetCharactersAndRules() {
    gameSettings.p1Character = gameSettings.p2Character = 0;
    resetRules();
}

void resetChoicesAndRules() {
    GameSettings& s = gameSettings;
    resetCharactersAndRules();
    s.p1Handicap = s.p2Handicap = 0;
    s.p1ComLevel = s.p2ComLevel = 0;
}

void resetRulesForMenu(int attackRate) {
    GameSettings& s = gameSettings;
    resetCharactersAndRules();
    s.p1Handicap = s.p2Handicap = 0;
    // Player 2's COM level keeps its value here, unlike in resetChoicesAndRules.
    s.p1ComLevel = 0;
    s.mode = 0;
    // Has to follow resetCharactersAndRules, which has just set the rate to 100.
    s.attackRate = attackRate;
}

void resetRulesAfterDemo() {
    resetRules();
    gameSettings.mode = 0;
}

void clearPlayersAndWins() {
    GameSettings& s = gameSettings;
    s.p1Wins = s.p2Wins = 0;
    s.p1Character = s.p2Character = 0;
    s.p1Handicap = s.p2Handicap = 0;
    s.p1ComLevel = s.p2ComLevel = 0;
}

void clearSeries() {
    GameSettings& s = gameSettings;
    s.p1Wins = s.p2Wins = 0;
    s.p1Handicap = s.p2Handicap = 0;
    s.p1ComLevel = s.p2ComLevel = 0;
}

void clearRun() { gameSettings.p1Wins = gameSettings.p2Wins = gameSettings.resultScore = 0; }
