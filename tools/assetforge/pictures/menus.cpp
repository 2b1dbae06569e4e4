// Menu pictures: the item buttons with their Japanese labels, the description board, the
// background tiles of the menu, character select and result screens, and the ranking board.
#include <cmath>
#include <string>

#include "pictures/art.h"
#include "pictures/output.h"
#include "pictures/palette.h"

namespace forge::pic {
namespace {

// What sits in an item's round badge: a character face, a block, a glyph, a small keyboard, or a
// globe for play over the network.
enum class Icon { Face, Block, Glyph, Keyboard, Globe };

// One menu item picture (290 × 52, drawn at x 10 or 30 on a 58-pixel pitch).
struct MenuItem {
    const char* file;
    const char* label;
    const char* english;
    // Packed as 0xRRGGBB and read through hex(). The body gradient, the outlines and the glyph
    // colours are mixed from this one tone, so changing it recolours the button while the white
    // shine and label stay light.
    unsigned tone;
    Icon icon;
    // Read only for Icon::Face and Icon::Block; the other rows carry 0 here.
    int value;          // face number or block colour
    const char* glyph;  // for Icon::Glyph
    bool disabled;
};

// Each row yields two pictures, one per language. The file name, prefixed with CG/Menu/, must be
// in the manifest at 290 × 52 and may appear in one row only, because Output::save refuses an
// unlisted path or a second save. The three back buttons share their text and differ only in tone
// and file.
constexpr MenuItem kItems[] = {
    {"Menu_1PPlay.png", "ひとりでプレイ", "1P PLAY", 0xF08A24, Icon::Face, 1, "", false},
    {"Menu_2PPlay.png", "対戦プレイ", "VERSUS", 0xE0404A, Icon::Face, 13, "", false},
    {"Menu_Option.png", "オプション", "OPTIONS", 0x2EA866, Icon::Face, 6, "", false},
    {"Menu_Record.png", "記録を見る", "RECORDS", 0x8A56D0, Icon::Glyph, 0, "★", false},
    {"Menu_Exit.png", "ゲーム終了", "QUIT", 0x5A6478, Icon::Face, 8, "", false},
    {"Menu_Back_Y.png", "もどる", "BACK", 0xE0A418, Icon::Glyph, 0, "←", false},
    {"Menu_Back_B.png", "もどる", "BACK", 0x3A78D8, Icon::Glyph, 0, "←", false},
    {"Menu_Back_R.png", "もどる", "BACK", 0xD8404A, Icon::Glyph, 0, "←", false},
    {"Menu_Endress.png", "エンドレス", "ENDLESS", 0x2E8AD8, Icon::Face, 3, "", false},
    {"Menu_ScoreAttack.png", "３分スコアアタック", "3-MIN SCORE ATTACK", 0x2A9AC0, Icon::Face, 4, "", false},
    {"Menu_Survival.png", "勝ち抜きサバイバル", "SURVIVAL", 0x3A62C8, Icon::Face, 2, "", false},
    {"Menu_VSCom.png", "ＣＯＭと対戦", "VS COM", 0xE0504A, Icon::Face, 14, "", false},
    {"Menu_VS2P.png", "２Ｐと対戦", "VS 2P", 0xD83A6A, Icon::Face, 7, "", false},
    {"Menu_VS2P_not.png", "２Ｐと対戦", "VS 2P", 0x8A8E9A, Icon::Face, 7, "", true},
    {"Menu_Online.png", "オンライン対戦", "ONLINE", 0xC8407A, Icon::Globe, 0, "", false},
    {"Menu_SoundTest.png", "サウンドテスト", "SOUND TEST", 0xD8A018, Icon::Face, 5, "", false},
    {"Menu_Size.png", "画面サイズ", "SCREEN SIZE", 0xC89A1A, Icon::Glyph, 0, "□", false},
    {"Menu_Button.png", "ボタン設定", "BUTTONS", 0xC8901A, Icon::Glyph, 0, "Ａ", false},
    {"Menu_Keyboard.png", "キーボード設定", "KEYBOARD", 0xC8841A, Icon::Keyboard, 0, "", false},
    {"Menu_Frame.png", "フレームレート", "FRAME RATE", 0xC8A020, Icon::Glyph, 0, "60", false},
    {"Menu_Delete.png", "記録の消去", "ERASE RECORDS", 0xC8681A, Icon::Glyph, 0, "×", false},
    {"Menu_Block.png", "ブロック", "BLOCKS", 0x3A78D8, Icon::Block, 2, "", false},
    {"Menu_BGM.png", "ＢＧＭ", "MUSIC", 0x3A86C8, Icon::Glyph, 0, "♪", false},
    {"Menu_AdvRule.png", "キャラ能力", "ABILITIES", 0x5A62D0, Icon::Face, 15, "", false},
    {"Menu_Ojama.png", "攻撃力", "ATTACK", 0x4A5AC0, Icon::Block, 5, "", false},
    {"Menu_Play.png", "プレイ開始！", "START!", 0xF07A1A, Icon::Glyph, 0, "▶", false},
    {"Menu_Language.png", "言語", "LANGUAGE", 0xC8781A, Icon::Glyph, 0, "あ", false},
    {"Menu_Credits.png", "スタッフロール", "CREDITS", 0xC8961A, Icon::Glyph, 0, "☆", false},
};

// A keyboard seen from above, centred in the badge: a case in the item's tone and three rows of
// light keys, the last with a space bar.
void keyboardIcon(cairo_t* cr, Rgb tone) {
    cairo_new_path(cr);
    // The case spans 9 to 43 by 16 to 37. Its corners lie about 20 pixels from the badge centre
    // (26, 26), so they stay inside the radius 22 clip that menuItem sets before calling.
    roundRect(cr, 9, 16, 34, 21, 4);
    setLinear(cr, 0, 16, 0, 37, lighter(tone, 0.1), darker(tone, 0.35));
    // The path has to survive the fill, because the stroke below outlines the same shape; a plain
    // cairo_fill would clear it and leave nothing to stroke.
    cairo_fill_preserve(cr);
    setColour(cr, darker(tone, 0.6));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    const Rgb key = hex(0xFFFFFF);
    // Keys are 4.5 wide on a pitch of 6, and the second row is shifted right by 1.5 like a real
    // keyboard. Row 0 runs from x 12 to 40.5 and row 1 from 13.5 to 42, still inside the case's
    // right edge at 43.
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 5; ++k) {
            cairo_new_path(cr);
            roundRect(cr, 12 + 6 * k + 1.5 * row, 19 + 5.5 * row, 4.5, 4, 0.8);
            setColour(cr, key);
            cairo_fill(cr);
        }
    cairo_new_path(cr);
    // All three keys of the last row go into one path and are painted by a single fill: 12 to 17,
    // the space bar from 18.5 to 33.5, and 35 to 40.
    roundRect(cr, 12, 30, 5, 4, 0.8);
    roundRect(cr, 18.5, 30, 15, 4, 0.8);
    roundRect(cr, 35, 30, 5, 4, 0.8);
    setColour(cr, key);
    cairo_fill(cr);
}

// A globe in the item's tone: a shaded ball with two meridians, the equator and two parallels,
// and a light arc for its shine.
void globeIcon(cairo_t* cr, Rgb tone) {
    cairo_new_path(cr);
    cairo_arc(cr, 26, 26, 16, 0, 2 * M_PI);
    setRadial(cr, 21, 20, 2, 18, lighter(tone, 0.35), darker(tone, 0.25));
    cairo_fill_preserve(cr);
    setColour(cr, darker(tone, 0.6));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    setColour(cr, withAlpha(hex(0xFFFFFF), 0.85));
    cairo_set_line_width(cr, 1.3);
    // Each pass squeezes the radius 16 circle into an ellipse of half width 6 or 12 that still
    // touches both poles, which reads as a meridian on the left and right of the ball.
    for (double rx : {6.0, 12.0}) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, 26, 26);
        cairo_scale(cr, rx / 16, 1);
        cairo_arc(cr, 0, 0, 16, 0, 2 * M_PI);
        // Restoring before the stroke drops the horizontal squeeze from the pen, so the line keeps
        // an even width. The path itself is already fixed in device space and does not move.
        cairo_restore(cr);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 26, 10);
    cairo_line_to(cr, 26, 42);
    cairo_move_to(cr, 10, 26);
    cairo_line_to(cr, 42, 26);
    for (double y : {18.0, 34.0}) {
        // Half the chord of the ball at this height, so the parallel ends on the rim. At y 18 it
        // is sqrt(256 - 64) = 13.86, a line from x 12.14 to 39.86.
        const double half = std::sqrt(16.0 * 16.0 - (y - 26) * (y - 26));
        cairo_move_to(cr, 26 - half, y);
        cairo_line_to(cr, 26 + half, y);
    }
    cairo_stroke(cr);
    cairo_new_path(cr);
    // Angles grow clockwise on screen because y points down, so 3.6 to 4.4 radians is the upper
    // left, the side where the ball's gradient is lightest.
    cairo_arc(cr, 26, 26, 13, 3.6, 4.4);
    setColour(cr, withAlpha(hex(0xFFFFFF), 0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// Paints from back to front: shadow, body, rim, gloss, badge, icon, label. The greying of a
// disabled item must come last, since it works on the finished picture.
void menuItem(Output& out, const MenuItem& item, bool english) {
    Canvas cv(290, 52);
    cairo_t* cr = cv.cr;
    const Rgb tone = hex(item.tone);
    // Kept as a function because the outline is needed twice, once by softShadow and once for the
    // real fill.
    const PathFn body = [](cairo_t* k) { roundRect(k, 4, 6, 282, 40, 20); };
    softShadow(cr, body, 1, 2.5, 2, withAlpha(hex(0x000000), 0.5));
    cairo_new_path(cr);
    body(cr);
    setLinear3(cr, 0, 6, 0, 46, lighter(tone, 0.45), tone, darker(tone, 0.3));
    cairo_fill_preserve(cr);
    setColour(cr, darker(tone, 0.65));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // Inset by 2 pixels on each side, with the radius reduced by the same 2 (20 to 18) so that the
    // light rim runs parallel to the outer edge.
    roundRect(cr, 6, 8, 278, 36, 18);
    setColour(cr, withAlpha(hex(0xFFFFFF), 0.7));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    roundRect(cr, 26, 9.5, 254, 14, 7);
    setLinear(cr, 0, 9, 0, 24, withAlpha(hex(0xFFFFFF), 0.45), withAlpha(hex(0xFFFFFF), 0.05));
    cairo_fill(cr);
    // Round badge with the icon, overlapping the left end.
    const PathFn badge = [](cairo_t* k) { cairo_arc(k, 26, 26, 23, 0, 2 * M_PI); };
    softShadow(cr, badge, 0, 1.5, 1.5, withAlpha(hex(0x000000), 0.45));
    cairo_new_path(cr);
    badge(cr);
    setRadial(cr, 22, 20, 2, 24, hex(0xFFFFFF), hex(0xD8E4F4));
    cairo_fill_preserve(cr);
    setColour(cr, darker(tone, 0.5));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The badge border is 2 wide on radius 23 and so covers 22 to 24; clipping the icon at 22
    // keeps it off the border. The save also holds the transform, because the face and block
    // branches move and scale the context.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 26, 26, 22, 0, 2 * M_PI);
    cairo_clip(cr);
    if (item.icon == Icon::Face) {
        // With the half scale, the local point (44, 42) of the face lands on the badge centre: 4 +
        // 22 and 5 + 21 both give 26.
        cairo_translate(cr, 4, 5);
        cairo_scale(cr, 0.5, 0.5);
        FacePose pose;
        pose.look = 0.3;
        drawFace(cr, 0, 0, item.value, pose);
    } else if (item.icon == Icon::Block) {
        cairo_translate(cr, 10, 10);
        // Enlarges a square of 26 units to 32 pixels, from 10 to 42, which centres it on 26.
        cairo_scale(cr, 32 / 26.0, 32 / 26.0);
        drawBlock(cr, 0, 0, item.value, 1, true);
    } else if (item.icon == Icon::Keyboard) {
        keyboardIcon(cr, tone);
    } else if (item.icon == Icon::Globe) {
        globeIcon(cr, tone);
    } else {
        TextStyle g;
        // The glyph is a C string, so it is wrapped in std::string to compare characters instead
        // of pointers. The two digits get a smaller size than the single signs to fit the badge.
        g.size = std::string(item.glyph) == "60" ? 20 : 26;
        g.top = lighter(tone, 0.2);
        g.bottom = darker(tone, 0.2);
        g.outline = darker(tone, 0.6);
        g.outlineWidth = 1.2;
        // The text is placed 0.36 of its size below the centre line to look vertically centred:
        // size 26 gives y 35.36 and size 20 gives 33.2. The label and the rank numbers use the
        // same factor.
        drawTextCentred(cr, item.glyph, 26, 26 + g.size * 0.36, g);
    }
    // Drops the clip and the icon's transform together; without it the label would be cut to the
    // badge and, for faces and blocks, scaled.
    cairo_restore(cr);
    TextStyle s;
    s.size = 22;
    s.top = hex(0xFFFFFF);
    s.bottom = hex(0xFFF2D0);
    s.outline = darker(tone, 0.65);
    s.outlineWidth = 2.2;
    s.shadow = withAlpha(hex(0x000000), 0.35);
    s.shadowOffset = 1.5;
    s.shadowBlur = 1;
    s.spacing = 1;
    s.latin = english;
    const char* label = english ? item.english : item.label;
    const double w = styledWidth(cr, label, s);
    // Shrinks a long label in proportion so that it ends near x 280, inside the body's right edge
    // at 286. A measured width of 275 gives size 22 * 220 / 275 = 17.6; labels up to 220 keep size
    // 22.
    if (w > 220) s.size = 22 * 220 / w;
    drawText(cr, label, 60, 26 + s.size * 0.36, s);
    if (item.disabled) {  // drained of colour and half faded
        // The picture is about to be changed, so its shape is copied first to serve as the mask.
        // Without the mask the grey source would also be painted on the transparent area around
        // the button.
        Canvas copy(290, 52);
        cairo_set_source_surface(copy.cr, cv.surface(), 0, 0);
        cairo_paint(copy.cr);
        // The grey source has no saturation, so this operator removes the colour of the picture
        // and keeps its lightness.
        cairo_set_operator(cr, CAIRO_OPERATOR_HSL_SATURATION);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_mask_surface(cr, copy.surface(), 0, 0);
        // Multiplies the alpha of the whole picture by 0.6; with this operator the source's colour
        // has no effect.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    // The result is not checked here, because Output remembers a failure and complete() reports it
    // at the end.
    out.save(cv, inLanguage(std::string("CG/Menu/") + item.file, english));
}

// The description board at (0, 360): four lines of text from (20, 380) on a dark glass panel.
void textBoard(Output& out) {
    Canvas cv(640, 120);
    cairo_t* cr = cv.cr;
    // The panel stops at 634 × 116 on a 640 × 120 canvas, which leaves a margin for the soft
    // shadow.
    const PathFn body = [](cairo_t* k) { roundRect(k, 6, 6, 628, 110, 14); };
    softShadow(cr, body, 0, 2, 3, withAlpha(hex(0x000000), 0.5));
    cairo_new_path(cr);
    body(cr);
    setLinear(cr, 0, 6, 0, 116, withAlpha(hex(0x1C2550), 0.92), withAlpha(hex(0x0E1230), 0.92));
    cairo_fill_preserve(cr);
    setColour(cr, ui::frame);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_new_path(cr);
    roundRect(cr, 10, 10, 620, 102, 11);
    setColour(cr, withAlpha(ui::frameLight, 0.6));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (double x : {16.0, 624.0})
        for (double y : {16.0, 106.0}) {
            starPath(cr, x, y, 4.5, 1.8);
            setColour(cr, ui::gold);
            cairo_fill(cr);
        }
    out.save(cv, "CG/Menu/TextBoard.png");
}

// Background tile 128 × 128 (a checkerboard of two of them scrolls behind menus and results).
void tile(Output& out, const std::string& name, Rgb top, Rgb bottom, int motif) {
    Canvas cv(128, 128);
    cairo_t* cr = cv.cr;
    cairo_rectangle(cr, 0, 0, 128, 128);
    setLinear(cr, 0, 0, 128, 128, top, bottom);
    cairo_fill(cr);
    cairo_new_path(cr);
    if (motif == 0) {
        starPath(cr, 64, 66, 30, 13);
    } else {
        roundRect(cr, 40, 40, 48, 48, 10);
        // The inner square lies within both outlines, so the even-odd rule leaves it empty and
        // paints a frame 12 pixels wide.
        roundRect(cr, 52, 52, 24, 24, 5);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    setColour(cr, withAlpha(hex(0xFFFFFF), 0.13));
    cairo_fill(cr);
    // The fill rule stays on the context until changed, so it is put back before the dots are
    // filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The dots sit 10 pixels from the edges. Where four tiles meet, their dots form a square of
    // side 20 around the shared corner (118 to 128 + 10).
    for (double x : {10.0, 118.0})
        for (double y : {10.0, 118.0}) {
            cairo_arc(cr, x, y, 3, 0, 2 * M_PI);
            setColour(cr, withAlpha(hex(0xFFFFFF), 0.18));
            cairo_fill(cr);
        }
    out.save(cv, "CG/BG/" + name);
}

}  // namespace

// The ranking board at (320, 30): a title ribbon and ten numbered rows, 40 pixels apart from y 93.
void drawRankingBoard(cairo_t* cr, double x0, double y0) {
    // Everything below uses coordinates local to the board; the matching restore hands the
    // caller's transform back unchanged. The title position (440, 47) on screen is therefore (120,
    // 17) here.
    cairo_save(cr);
    cairo_translate(cr, x0, y0);
    const PathFn body = [](cairo_t* k) { roundRect(k, 2, 2, 306, 444, 14); };
    softShadow(cr, body, 0, 3, 4, withAlpha(hex(0x000000), 0.55));
    cairo_new_path(cr);
    body(cr);
    setLinear(cr, 0, 0, 0, 448, withAlpha(hex(0x1E2858), 0.94), withAlpha(hex(0x101634), 0.94));
    cairo_fill_preserve(cr);
    setColour(cr, ui::frame);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Title ribbon behind the list's title at (440, 47).
    cairo_new_path(cr);
    roundRect(cr, 60, 10, 190, 26, 13);
    setLinear(cr, 0, 10, 0, 36, hex(0xFF9AB8), hex(0xD8406A));
    cairo_fill_preserve(cr);
    setColour(cr, hex(0x6A1030));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    for (int i = 0; i < 10; ++i) {
        // Rows are 30 high on a pitch of 40: row 0 covers y 57 to 87 and row 1 starts at 97.
        const double y = 57 + 40 * i;
        cairo_new_path(cr);
        roundRect(cr, 8, y, 294, 30, 8);
        setColour(cr, withAlpha(i % 2 ? hex(0x3A4A8A) : hex(0x2A3670), 0.8));
        cairo_fill(cr);
        // Ranks 1 to 3 have their own medal tones, and ranks 4 to 10 share one. The disc's rim and
        // the number's outline are darkened from the same tone.
        const Rgb medal = i == 0 ? ui::gold : i == 1 ? hex(0xD8E0EE) : i == 2 ? hex(0xE0A060) : hex(0x6A7AB8);
        cairo_new_path(cr);
        cairo_arc(cr, 26, y + 15, 12, 0, 2 * M_PI);
        setRadial(cr, 22, y + 10, 1, 13, lighter(medal, 0.5), medal);
        cairo_fill_preserve(cr);
        setColour(cr, darker(medal, 0.55));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        TextStyle s;
        // Index 9 prints "10", the only number with two digits, and needs the smaller size to fit
        // the disc of 24 pixels.
        s.size = i == 9 ? 13 : 16;
        s.top = hex(0xFFFFFF);
        s.bottom = hex(0xFFFFFF);
        s.outline = darker(medal, 0.6);
        s.outlineWidth = 1.6;
        drawTextCentred(cr, std::to_string(i + 1), 26, y + 15 + s.size * 0.36, s);
    }
    cairo_restore(cr);
}

// Only the item buttons carry words, so only they are made in both languages: 28 rows give 56
// pictures. The board and tiles are saved once.
void forgeMenus(Output& out) {
    for (const MenuItem& item : kItems)
        for (bool english : {false, true}) menuItem(out, item, english);
    textBoard(out);
    // The tiles come in pairs of one hue, a darker one with the star (motif 0) and a lighter one
    // with the squares (motif 1).
    tile(out, "Back_Menu01.png", hex(0x4A7AE0), hex(0x3A62C8), 0);
    tile(out, "Back_Menu02.png", hex(0x6A96F0), hex(0x5A80E0), 1);
    tile(out, "Back_Menu03.png", hex(0xF0A04A), hex(0xE0843A), 0);
    tile(out, "Back_Menu04.png", hex(0xF8BC6A), hex(0xF0A456), 1);
    tile(out, "Back_Menu05.png", hex(0x3AB49A), hex(0x2A9A84), 0);
    tile(out, "Back_Menu06.png", hex(0x5ACAB0), hex(0x48B49C), 1);
    // The canvas size matches the drawing's own extent, so the board is drawn at offset (0, 0);
    // another caller can place it elsewhere with x0 and y0.
    Canvas board(310, 448);
    drawRankingBoard(board.cr, 0, 0);
    out.save(board, "CG/BG/RankingBoard.png");
}

}  // namespace forge::pic
