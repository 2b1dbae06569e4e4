/*
 * Turns a cell of the character grid into what the screens show of it: a description from one of
 * two tables, and pictures found through the cell's picture number. The paths are built by the
 * functions in `field`, with the random cell mapped to number 0 first. Faces are cut from the
 * loaded portraits.
 */
#include "modes/character_display.h"

namespace {

// The two-digit number in a cell's picture file names; the random cell's pictures are number 00.
constexpr int pictureNumber(int cell) {
    // The random cell is tested first, so the table is read for the other cells only.
    return cell == field::kRandomCharacter ? 0 : field::kPictureNumber[cell];
}

// Descriptions of each cell, four lines at most: the ability, and the profile without abilities.
constexpr DescriptionLines kAbilityText[kCharacterCells] = {
    {"バランス重視。", "能力を持たない分、", "攻撃力はやや高め。", nullptr},
    {"星ブロックが出やすい。", "星ブロックを消すと、", "それだけでボーナス", "得点が手に入る。"},
    {"攻撃を受けている時に", "ブロック消すと、", "いつもより強い攻撃が", "うてる。"},
    {"独自の能力は持たない。", "１０連鎖以上の大連鎖が", "非常に強い。", nullptr},
    {"星ブロックを消すと、", "なぜかほかの色１色も", "一緒に消えてしまう。", nullptr},
    {"独自の能力は持たない。", "５連鎖以下の小連鎖が", "得意なキャラ。", nullptr},
    {"星ブロックを消すと、", "ブロックは消えずに", "他の色に変色する。", nullptr},
    {"偶数連鎖のときは", "威力が少し上がり、", "奇数連鎖のときは", "威力が少し下がる。"},
    {"星ブロックは少なめ。", "自力で連鎖できる人に", "向いているキャラ。", "使いこなせると強いかも"},
    {"自分のＨＰが５０以下の", "ときに攻撃力が上がる。", "限界を突き破り逆転だ！", nullptr},
    {"星ブロックが出やすい。", "星ブロックを次々と", "消していこう。", nullptr},
    {"これを選ぶと、", "毎回違うキャラが", "ランダムに選ばれる。", nullptr},
};
// Rows follow the cell order of kAbilityText, since both tables are indexed by the same cell.
constexpr DescriptionLines kProfileText[kCharacterCells] = {
    {"ヒツジのキャラクター。", "１番目の位置にいながら", "主人公らしく見えない。", nullptr},
    {"怪盗のクロネコ。", "星ブロックが大好き。", "見た目の美しさから", "ファンが多いらしい。"},
    {"ゲーム大好きなカメ。", "「がめ」＝「ＧＡＭＥ」", "本来のがめちゅうは", "こんなやつではなかった"},
    {"旅行が大好きなトラ。", "普段はがめちゅうの", "対戦相手として", "「がめ」をやっている。"},
    {"タツノオトシゴ。", "自らの体がラッパに", "なっているので、", "ラッパの音が出せる。"},
    {"オカメインコ。", "巫女のようだが", "そんな雰囲気はない。", nullptr},
    {"紫のユウレイ。", "みんなを怖がらせようと", "頑張っているらしい。", nullptr},
    {"ツンデレな性格。", "抱き心地がクロティルド", "に気に入られているが、", "そんなにデカいのか？"},
    {"総制作者ケルビノが", "ネズミ化したもの。", "設定上では最強キャラ。", nullptr},
    {"異次元からの登場。", "見た目通りの魔法使い。", "唯一の人間枠。", nullptr},
    {"左の黄緑が「タッツ」。", "右の深緑が「マッキー」", "風使いの兄弟であり、", "風邪の病原菌ではない。"},
    {"これを選ぶと、", "毎回違うキャラが", "ランダムに選ばれる。", nullptr},
};

}  // namespace

// `cell` indexes the table directly and must lie in 0..11.
const DescriptionLines& characterDescription(int cell, bool abilitiesOn) {
    return abilitiesOn ? kAbilityText[cell] : kProfileText[cell];
}

// With the random cell 11 chosen and character 4 in play the result is 4; with 7 chosen it is 7,
// whatever is in play.
int characterShown(int chosen, int inPlay) { return chosen == field::kRandomCharacter ? inPlay : chosen; }

void characterPicturePath(char* path, std::size_t size, int cell, const char* kind) {
    // The qualified name calls the function in `field`, which takes a picture number; without it
    // the call would come back here.
    field::characterPicturePath(path, size, pictureNumber(cell), kind);
}

ImageRef loadCharacterName(int cell) {
    char path[64];
    field::characterNamePath(path, sizeof path, pictureNumber(cell));
    return makeImage(path);
}

kit::OwnedImage cutFace(int portrait) { return kit::OwnedImage(kit::deriveImage(0, 0, 88, 88, portrait)); }

kit::OwnedImage loadFace(int character, const char* kind) {
    // The random cell 11 becomes 0 as well, so a caller passes its choice through characterShown()
    // first to get the character played.
    if (character < 0 || character > 10) character = 0;
    char path[64];
    characterPicturePath(path, sizeof path, character, kind);
    const int portrait = kit::loadImage(path);
    // The cut needs the portrait's handle, so it comes before the delete.
    kit::OwnedImage face = cutFace(portrait);
    kit::deleteImage(portrait);
    return face;
}
