// Cursors of lists and grids: moves on a fresh press and on auto-repeat, wraps at the ends only
// on the first frame of a press (Wrap), on every step (Cycle) or stops there (Stop), and plays the
// list's move sound when it moved.
#pragma once

#include "data/resource_handles.h"
#include "ui/auto_repeat.h"

namespace ui {

enum class Ends { Stop, Wrap, Cycle };

// The sounds of a list: moving, confirming and cancelling.
struct ListSounds {
    SoundRef move, confirm, cancel;
};

// A vertical list of `count` items.
class CursorList {
public:
    CursorList(int count, Ends ends, int repeatThreshold);

    // One frame of a direction held for `heldFrames` frames (0 = not held); true when the cursor moved.
    bool up(int heldFrames);
    bool down(int heldFrames);
    void playConfirm() const;
    void playCancel() const;

    int cursor = 0;
    int count;
    Ends ends;
    int repeatThreshold;
    ListSounds sounds;
};

// A grid of columns × rows cells, numbered row by row; wraps inside its rows and columns.
class CursorGrid {
public:
    CursorGrid(int columns, int rows, Ends ends, int repeatThreshold);

    bool up(int heldFrames);
    bool down(int heldFrames);
    bool left(int heldFrames);
    bool right(int heldFrames);
    int column() const { return cursor % columns; }
    int row() const { return cursor / columns; }

    int cursor = 0;
    int columns, rows;
    Ends ends;
    int repeatThreshold;
    ListSounds sounds;

private:
    bool moveTo(int column, int row);
};

// One step of an index 0..count-1 by `delta` (±1) for a direction held `heldFrames` frames:
// the new index, or the old one when the step does not act. Shared by lists and grids.
int stepIndex(int index, int delta, int count, Ends ends, int repeatThreshold, int heldFrames);

}  // namespace ui
