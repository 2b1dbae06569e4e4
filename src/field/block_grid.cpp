#include "field/block_grid.h"

namespace field {

void computeGroupSizes(const CellGrid& cells, int lastRow, CellGrid& sizes) {
    for (auto& column : sizes) column.fill(0);
    if (lastRow > kRows - 1) lastRow = kRows - 1;
    if (lastRow < 0) return;

    // Each component is labelled once; every member gets the component's size, which is what a
    // separate flood fill from each cell would count.
    ColumnGrid<std::uint8_t> seen{};
    std::array<std::uint8_t, kColumns * kRows * 2> stack;  // (column, row) pairs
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

bool settleOneRow(CellGrid& cells, MarkGrid& stars) {
    bool moved = false;
    for (int col = 0; col < kColumns; ++col) {
        auto& column = cells[col];
        auto& marks = stars[col];
        for (int r = kRows - 1; r >= 1; --r) {
            if (column[r] != 0 || column[r - 1] == 0) continue;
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
