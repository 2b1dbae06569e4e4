/*
 * Copies the round options from the global settings into the rules a field is set up with, and
 * puts those options back to their values for the menu.
 */
#include "modes/play_rules.h"

#include "data/game_settings.h"

field::FieldRules fieldRulesFromSettings() {
    field::FieldRules rules;
    rules.abilitiesOn = gameSettings.abilitiesOn != 0;
    rules.attackRate = gameSettings.attackRate;
    rules.blockPattern = gameSettings.blockPattern;
    rules.gameMode = GameMode(gameSettings.mode);
    rules.survivalWins = gameSettings.p1Wins;
    rules.loadMedia = true;
    return rules;
}

// Player 2's COM level and the win counts keep their values here.
void resetRulesForMenu(int attackRate) {
    gameSettings.p1Character = 0;
    gameSettings.p2Character = 0;
    gameSettings.p1Handicap = 0;
    gameSettings.p2Handicap = 0;
    gameSettings.p1ComLevel = 0;
    gameSettings.blockPattern = 0;
    gameSettings.bgmNumber = 0;
    gameSettings.mode = 0;
    gameSettings.abilitiesOn = 1;
    gameSettings.attackRate = attackRate;
}
