/*
 * Moves the cursors of lists and grids through one shared rule, stepIndex, which turns a
 * held-frame count into a new index. A list compares the cursor before and after the step, and a
 * grid steps one coordinate and hands both to moveTo; either way the move sound plays only when
 * the cursor really changed.
 */
#include "ui/cursor_list.h"

#include "ui/auto_repeat.h"

namespace ui {

int stepIndex(int index, int delta, int count, Ends ends, int repeatThreshold, int heldFrames) {
    if (heldFrames <= 0 || !repeatFires(heldFrames, repeatThreshold)) return index;
    const int next = index + delta;
    // With count 5, a step down from 4 gives 5 and falls through to the end rules. Wrap then
    // returns 0 on held frame 1 but stays at 4 on a later repeat, while Cycle returns 0 both
    // times.
    if (next >= 0 && next < count) return next;
    // Past an end: a cycling cursor always wraps; otherwise a fresh press wraps, an auto-repeat stops.
    if (ends == Ends::Cycle || (ends == Ends::Wrap && heldFrames == 1)) return next < 0 ? count - 1 : 0;
    return index;
}

CursorList::CursorList(int count_, Ends ends_, int repeatThreshold_)
    : count(count_), ends(ends_), repeatThreshold(repeatThreshold_) {}

bool CursorList::up(int heldFrames) {
    const int before = cursor;
    cursor = stepIndex(cursor, -1, count, ends, repeatThreshold, heldFrames);
    // Also covers a one-item list, where wrapping leads back to the same index and so stays
    // silent.
    if (cursor == before) return false;
    playHeldSound(sounds.move, 1);
    return true;
}

bool CursorList::down(int heldFrames) {
    const int before = cursor;
    cursor = stepIndex(cursor, +1, count, ends, repeatThreshold, heldFrames);
    if (cursor == before) return false;
    playHeldSound(sounds.move, 1);
    return true;
}

void CursorList::playConfirm() const { playHeldSound(sounds.confirm, 1); }
void CursorList::playCancel() const { playHeldSound(sounds.cancel, 1); }

CursorGrid::CursorGrid(int columns_, int rows_, Ends ends_, int repeatThreshold_)
    : columns(columns_), rows(rows_), ends(ends_), repeatThreshold(repeatThreshold_) {}

bool CursorGrid::moveTo(int column, int row) {
    // Cells are numbered row by row: with 4 columns, column 1 of row 2 is cell 9, which column()
    // and row() split again as 9 % 4 and 9 / 4.
    const int next = row * columns + column;
    if (next == cursor) return false;
    cursor = next;
    playHeldSound(sounds.move, 1);
    return true;
}

bool CursorGrid::up(int heldFrames) {
    return moveTo(column(), stepIndex(row(), -1, rows, ends, repeatThreshold, heldFrames));
}
bool CursorGrid::down(int heldFrames) {
    return moveTo(column(), stepIndex(row(), +1, rows, ends, repeatThreshold, heldFrames));
}
bool CursorGrid::left(int heldFrames) {
    return moveTo(stepIndex(column(), -1, columns, ends, repeatThreshold, heldFrames), row());
}
bool CursorGrid::right(int heldFrames) {
    return moveTo(stepIndex(column(), +1, columns, ends, repeatThreshold, heldFrames), row());
}

}  // namespace ui
