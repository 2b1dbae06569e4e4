// What the screens show of a character: its name, its two descriptions and its pictures (the
// portrait, the face cut from it, the name picture), by character number 0..10 and the random
// cell 11. The play field loads its own animation cells by the same picture numbers.
#pragma once

#include <cstddef>

#include "data/resource_handles.h"
#include "field/character_table.h"
#include "platform/kit.h"

inline constexpr int kCharacterCells = field::kCharacterCount;  // the eleven and the random cell

// The character's display name, 0..10.
inline constexpr const char* kCharacterNames[11] = {"クロティルド", "シャノワール", "がめちゅう",
                                                    "とら・べる",   "マーチ",       "リン",
                                                    "ホラーク",     "ハミング",     "けるびの",
                                                    "マイちゃん",   "タツマキ兄弟"};

// Up to four lines; a shorter description ends at the first null.
using DescriptionLines = const char* const[4];
// A cell's description: its ability with abilities on, else its profile.
const DescriptionLines& characterDescription(int cell, bool abilitiesOn);

// The character shown for a choice: the one actually played when the random cell was chosen.
int characterShown(int chosen, int inPlay);

// The portrait of a cell ("Normal1", "Lose2", ...; the random cell has only "Rand").
void characterPicturePath(char* path, std::size_t size, int cell, const char* kind);
// The small name picture of a cell.
ImageRef loadCharacterName(int cell);
// The 88 × 88 face cut from a character's portrait; the portrait itself is freed. Numbers outside
// 0..10 show character 0.
kit::OwnedImage loadFace(int character, const char* kind);
// The 88 × 88 face at the top left of a portrait the caller keeps.
kit::OwnedImage cutFace(int portrait);
