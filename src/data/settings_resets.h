// Every road back towards the menu clears part of the shared settings; the resets sit here side by
// side so that what each clears, and what it keeps, can be read against the others.
#pragma once

// The rule choices back to their defaults: block pattern, music, abilities on, attack rate 100.
void resetRules();
// Characters back to the first and the rules to their defaults ("quit" on the result screen,
// whose series is cleared when it has faded out).
void resetCharactersAndRules();
// As resetCharactersAndRules, and both handicaps and COM levels too ("quit" on game over).
void resetChoicesAndRules();
// A play screen's pause menu quit: characters, handicaps, player 1's COM level, the mode and
// the rules, with the screen's own attack rate.
void resetRulesForMenu(int attackRate);
// The title left for the menu: the demonstration's rules back and no mode; the characters the
// demonstration picked stay.
void resetRulesAfterDemo();

// The character select left with B: characters, handicaps, COM levels and the win counts.
void clearPlayersAndWins();
// The result screen faded out towards the menu: the series' win counts, handicaps and COM levels.
void clearSeries();
// Game over faded out anywhere but to the replay: the run's win counts and its carried score.
void clearRun();
