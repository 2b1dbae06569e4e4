// The rule settings page: block pattern, play music, abilities and attack rate (the last two in
// the versus modes only), then start and back.
#pragma once

#include <array>

#include "data/resource_handles.h"
#include "frontend/menu/page.h"
#include "frontend/menu/rule_settings.h"
#include "frontend/menu/value_row.h"

namespace menu {

enum RuleItem : int {
    RULE_PATTERN,
    RULE_MUSIC,
    RULE_ABILITIES,
    RULE_ATTACK,
    RULE_START,
    RULE_BACK,
    RULE_ITEM_COUNT
};

inline constexpr ValueRow kRuleRows[RULE_ITEM_COUNT] = {
    {.picture = PIC_BLOCK_RULE,
     .lines = {"ブロックグラフィックの種類を変えます。"},
     .kind = RowKind::Number,
     .setting = Setting::BlockPattern,
     .step = NumberStep::Pattern,
     .look = NumberLook::Pattern,
     .caption = "パターン",
     .valueNames = rules::kPatternNames,
     .captionNameX = 160},
    {.picture = PIC_BGM_RULE,
     .lines = {"ＢＧＭを変更します。"},
     .kind = RowKind::Number,
     .setting = Setting::MusicNumber,
     .step = NumberStep::Music,
     .look = NumberLook::Music,
     .caption = "ＢＧＭナンバー",
     .valueNames = rules::kMusicNames,
     .captionNameX = 220},
    {.picture = PIC_ABILITY_RULE,
     .lines = {"ＯＮにすると各キャラ特有の能力が使えるようになります。",
               "ＯＦＦにすると全員の能力が統一されます。"},
     .kind = RowKind::Toggle,
     .setting = Setting::Abilities,
     .names = {"ＯＦＦ", "ＯＮ"},
     .nameX = {330, 440},
     .firstValue = 0,
     .versusOnly = true},
    {.picture = PIC_ATTACK_RULE,
     .lines = {"連鎖して相手を妨害するときの攻撃力を変えます。", "数字を小さくすると攻撃力が上がります。",
               "基準点は１０００点です。"},
     .kind = RowKind::Number,
     .setting = Setting::AttackRate,
     .step = NumberStep::AttackRate,
     .look = NumberLook::Points,
     .versusOnly = true},
    {.picture = PIC_PLAY_START, .lines = {"プレイ開始！"}},
    {.picture = PIC_BACK_BLUE, .lines = {kBackLine}},
};

class RulePage : public Page {
public:
    void loadPictures() override;
    int rowCount() const override { return RULE_ITEM_COUNT; }
    void act(C_Menu& menu) override;
    void leave(C_Menu& menu) override;
    void draw(const C_Menu& menu) const override;

    // One block of each colour (B, R, W, G, Y) for block patterns 1..6, the star block among them.
    static constexpr int kPreviewColours = 5, kPreviewPatterns = 6;

private:
    std::array<std::array<ImageRef, kPreviewColours>, kPreviewPatterns> blockPreview;
};

}  // namespace menu
