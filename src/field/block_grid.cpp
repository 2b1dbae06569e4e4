/*
 * Measures same-colour groups on the cell grid and moves floating blocks down. For measuring,
 * cells are packed into a 128-bit set with 16 bits per column, so one spread to all neighbours is
 * four shifts, and a group grows from a seed until nothing is added. computeGroupSizes does this
 * for the whole grid, with a stack-based fill as its fallback; groupSizeAt grows a single group.
 * Nothing is kept between calls.
 */
#include "field/block_grid.h"

namespace field {

namespace {

using Bits = unsigned __int128;  // bit column * 16 + row

constexpr Bits repeatPerColumn(unsigned columnBits) {
    Bits b = 0;
    for (int c = 0; c < kColumns; ++c) b |= Bits(columnBits) << (16 * c);
    return b;
}
constexpr Bits kRow0 = repeatPerColumn(0x0001u);
constexpr Bits kRow15 = repeatPerColumn(0x8000u);

// The cells orthogonally next to any cell of `set` (columns never wrap into each other).
Bits neighbours(Bits set) {
    // Row 15 of one column and row 0 of the next are adjacent bits (15 and 16), so the masks drop
    // what a vertical shift carries across. The shift by 16 can set bits past the last column;
    // callers remove them by masking with a set of real cells.
    return ((set << 1) & ~kRow0) | ((set >> 1) & ~kRow15) | (set << 16) | (set >> 16);
}

// The connected part of `within` that contains `seed`.
Bits growFrom(Bits seed, Bits within) {
    // `seed` must lie in `within`; the group then only gains cells, so the loop ends.
    Bits group = seed;
    for (;;) {
        const Bits grown = (group | neighbours(group)) & within;
        if (grown == group) return group;
        group = grown;
    }
}

// `b` must not be zero, since counting the trailing zeros of 0 is undefined; callers test the set
// first.
int lowestBit(Bits b) {
    const auto low = std::uint64_t(b);
    return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(std::uint64_t(b >> 64));
}

// The plain flood fill, for grids holding colour numbers other than 0..5.
void computeGroupSizesSlow(const CellGrid& cells, int lastRow, CellGrid& sizes) {
    // Relies on computeGroupSizes having zeroed `sizes` and clamped lastRow: only coloured cells
    // are written here.
    ColumnGrid<std::uint8_t> seen{};
    // A cell is marked when pushed, not when popped, so it enters the stack once and two bytes per
    // cell are enough room.
    std::array<std::uint8_t, kColumns * kRows * 2> stack;
    std::array<std::uint8_t, kColumns * kRows * 2> members;
    for (int col = 0; col < kColumns; ++col) {
        for (int row = 0; row <= lastRow; ++row) {
            const int colour = cells[col][row];
            if (colour < 1 || seen[col][row]) continue;
            int top = 0, count = 0;
            seen[col][row] = 1;
            stack[top++] = std::uint8_t(col);
            stack[top++] = std::uint8_t(row);
            while (top > 0) {
                const int r = stack[--top];
                const int c = stack[--top];
                members[count * 2] = std::uint8_t(c);
                members[count * 2 + 1] = std::uint8_t(r);
                ++count;
                auto visit = [&](int nc, int nr) {
                    if (cells[nc][nr] == colour && !seen[nc][nr]) {
                        seen[nc][nr] = 1;
                        stack[top++] = std::uint8_t(nc);
                        stack[top++] = std::uint8_t(nr);
                    }
                };
                if (c + 1 < kColumns) visit(c + 1, r);
                if (r + 1 <= lastRow) visit(c, r + 1);
                if (c > 0) visit(c - 1, r);
                if (r > 0) visit(c, r - 1);
            }
            for (int i = 0; i < count; ++i) sizes[members[i * 2]][members[i * 2 + 1]] = count;
        }
    }
}

}  // namespace

void computeGroupSizes(const CellGrid& cells, int lastRow, CellGrid& sizes) {
    for (auto& column : sizes) column.fill(0);
    if (lastRow > kRows - 1) lastRow = kRows - 1;
    if (lastRow < 0) return;

    // Each component is found once, as a bit set grown from one of its cells; every member gets
    // the component's size, which is what a separate flood fill from each cell would count.
    std::array<Bits, kColourCount + 1> byColour{};
    for (int col = 0; col < kColumns; ++col) {
        for (int row = 0; row <= lastRow; ++row) {
            const int colour = cells[col][row];
            if (colour < 1) continue;
            // `sizes` still holds only zeros at this point, so the slow fill can take over in the
            // middle of the scan.
            if (colour > kColourCount) return computeGroupSizesSlow(cells, lastRow, sizes);
            byColour[colour] |= Bits(1) << (col * 16 + row);
        }
    }
    for (int colour = 1; colour <= kColourCount; ++colour) {
        Bits pending = byColour[colour];
        // Cells without a same-coloured neighbour are groups of one: most cells of a field.
        const Bits linked = neighbours(pending) & pending;
        // `single &= single - 1` clears the lowest set bit: 0110 & 0101 leaves 0100.
        for (Bits single = pending & ~linked; single; single &= single - 1) {
            const int b = lowestBit(single);
            // Undoes the packing: bit 37 is column 2, row 5.
            sizes[b >> 4][b & 15] = 1;
        }
        // Leaving out the single cells cannot split a group, as they touch no cell of their
        // colour.
        pending = linked;
        while (pending) {
            const Bits group = growFrom(Bits(1) << lowestBit(pending), pending);
            pending &= ~group;
            std::array<std::uint8_t, kColumns * kRows> members;
            int size = 0;
            for (Bits rest = group; rest; rest &= rest - 1) members[size++] = std::uint8_t(lowestBit(rest));
            for (int i = 0; i < size; ++i) sizes[members[i] >> 4][members[i] & 15] = size;
        }
    }
}

int groupSizeAt(const CellGrid& cells, int lastRow, int column, int row) {
    if (lastRow > kRows - 1) lastRow = kRows - 1;
    if (column < 0 || column >= kColumns || row < 0 || row > lastRow) return 0;
    const int colour = cells[column][row];
    if (colour < 1) return 0;
    // Cells are compared with the colour itself, so numbers above kColourCount need no separate
    // path.
    Bits same = 0;
    for (int col = 0; col < kColumns; ++col)
        for (int r = 0; r <= lastRow; ++r)
            if (cells[col][r] == colour) same |= Bits(1) << (col * 16 + r);
    int size = 0;
    for (Bits rest = growFrom(Bits(1) << (column * 16 + row), same); rest; rest &= rest - 1) ++size;
    return size;
}

bool settleOneRow(CellGrid& cells, MarkGrid& stars) {
    bool moved = false;
    for (int col = 0; col < kColumns; ++col) {
        auto& column = cells[col];
        auto& marks = stars[col];
        // Searches from the bottom row up for an empty cell with a block directly above. With
        // blocks at rows 12 and 15 only, it stops at r = 13 and the upper block moves to 13; the
        // next call moves it to 14.
        for (int r = kRows - 1; r >= 1; --r) {
            if (column[r] != 0 || column[r - 1] == 0) continue;
            // Copies from the gap upwards, so each cell is read before it is overwritten.
            for (int k = r; k >= 1; --k) {
                column[k] = column[k - 1];
                marks[k] = marks[k - 1];
            }
            column[0] = 0;
            marks[0] = 0;
            moved = true;
            break;
        }
    }
    return moved;
}

}  // namespace field
