/*
 * Offers the latest kept replay only when it matches the result in the settings, so check() has to
 * run after that result is stored and before taken() or draw() can do anything.
 */
#include "modes/replay_offer.h"

#include "data/game_settings.h"
#include "data/language.h"
#include "data/replay_store.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"

void ReplayOffer::check() {
    Replay replay;
    const GameSettings& s = gameSettings;
    // An older round's replay is turned down unless mode, score and length all agree.
    available = loadLatestReplay(replay) == ReplayStatus::Ok && replay.mode == s.mode &&
                replay.result.score == s.resultScore && replay.result.frames == s.resultFrames;
}

bool ReplayOffer::taken(const InputState& input, SceneId& cell, SceneId from) const {
    if (!available || !input.triggered(kKeyRow, 1)) return false;
    // 0 asks the replay screen for the latest replay. The caller still has to start the fade out.
    gameSettings.replayChoice = 0;
    gameSettings.replayReturn = from;
    cell = SCENE_REPLAY;
    return true;
}

void ReplayOffer::draw(int x, int y, int font) const {
    if (available) ui::drawShadowedText(x, y, tr("C:リプレイを見る"), font);
}
