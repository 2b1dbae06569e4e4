/*
 * Builds a field's rules from the global settings; survivalWins is taken from player 1's win
 * count.
 */
#include "match/play_rules.h"

#include "data/game_settings.h"

field::FieldRules fieldRulesFromSettings() {
    field::FieldRules rules;
    rules.abilitiesOn = gameSettings.abilitiesOn != 0;
    rules.attackRate = gameSettings.attackRate;
    rules.blockPattern = gameSettings.blockPattern;
    rules.gameMode = GameMode(gameSettings.mode);
    rules.survivalWins = gameSettings.p1Wins;
    return rules;
}
