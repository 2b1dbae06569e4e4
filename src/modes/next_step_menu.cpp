#include "modes/next_step_menu.h"

#include <cstdio>

#include "app/input.h"
#include "data/game_settings.h"
#include "data/replay_store.h"
#include "field/character_table.h"
#include "ui/auto_repeat.h"
#include "ui/checkerboard.h"
#include "ui/shadowed_text.h"

namespace {
constexpr const char* kChoices[4] = {"もう１回する", "キャラを変える", "ルールを変える", "やめる"};
constexpr int kChoiceX = 150, kChoiceY = 331, kChoicePitch = 28, kArrowX = 100;
}  // namespace

int characterShown(int chosen, int inPlay) { return chosen == field::kRandomCharacter ? inPlay : chosen; }

kit::OwnedImage loadFace(int character, const char* kind) {
    if (character < 0 || character > 10) character = 0;
    char path[64];
    std::snprintf(path, sizeof path, "./Material/CG/Character/D%02d_%s.png", field::kPictureNumber[character],
                  kind);
    const int portrait = kit::loadImage(path);
    kit::OwnedImage face(kit::deriveImage(0, 0, 88, 88, portrait));
    kit::deleteImage(portrait);
    return face;
}

SoundRef startSelectMusic() {
    kit::setSoundDataMode(2);
    SoundRef music = makeSound("./Material/Snd/BGM/SelectBgm.ogg");
    kit::setSoundDataMode(0);
    playHeldSound(music, 3);
    return music;
}

NextStepMenu::NextStepMenu() : list(4, ui::Ends::Wrap, ui::kSlowRepeat) {}

void NextStepMenu::setSounds(const SoundRef& move, const SoundRef& confirm) {
    list.sounds.move = move;
    list.sounds.confirm = confirm;
}

bool NextStepMenu::update(const InputState& input, int& upHeld, int& downHeld) {
    list.up(ui::countHeld(upHeld, input.held(ROW_UP, 1)));
    list.down(ui::countHeld(downHeld, input.held(ROW_DOWN, 1)));
    if (!input.triggered(ROW_A, 1)) return false;
    list.playConfirm();
    return true;
}

void NextStepMenu::draw(int font) const {
    for (int i = 0; i < 4; ++i)
        ui::drawShadowedText(kChoiceX, kChoiceY + kChoicePitch * i, kChoices[i], font);
    ui::drawShadowedText(kArrowX, kChoiceY + kChoicePitch * list.cursor, "→", font);
}

void drawCheckerboard(int evenTile, int oddTile, int scroll) {
    ui::drawCheckerboard(evenTile, oddTile, -scroll, 0, 7, 5);
}

void drawPlayTime(int x, int y, int frames, kit::Colour colour, int font) {
    // Minutes and seconds below 10 take a leading 0 ("0%d:"); one string draws as the pieces would.
    kit::drawTextFormattedWithFont(x, y, colour, font, "%02d:%02d:%d", frames / 3600, (frames / 60) % 60,
                                   (frames / 6) % 10);
}

void ReplayOffer::check() {
    Replay replay;
    const GameSettings& s = gameSettings;
    available = loadLatestReplay(replay) == ReplayStatus::Ok && replay.mode == s.mode &&
                replay.result.score == s.resultScore && replay.result.frames == s.resultFrames;
}

bool ReplayOffer::taken(const InputState& input, SceneId& cell, SceneId from) const {
    if (!available || !input.triggered(kKeyRow, 1)) return false;
    gameSettings.replayChoice = 0;
    gameSettings.replayReturn = from;
    cell = SCENE_REPLAY;
    return true;
}

void ReplayOffer::draw(int x, int y, int font) const {
    if (available) ui::drawShadowedText(x, y, "C:リプレイを見る", font);
}
