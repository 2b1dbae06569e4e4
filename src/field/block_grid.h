// The grid shape shared by the field and the COM player, and the group-size rule over it.
#pragma once

#include <array>
#include <cstdint>

namespace field {

inline constexpr int kColumns = 7;
inline constexpr int kRows = 16;
inline constexpr int kCountedLastRow = 13;  // groups erase only in rows 0..13
inline constexpr int kColourCount = 5;

// Per-cell data stored column by column: grid[column][row].
template <class T>
using ColumnGrid = std::array<std::array<T, kRows>, kColumns>;
using CellGrid = ColumnGrid<int>;
using MarkGrid = ColumnGrid<std::uint8_t>;

// Fills `sizes` with the size of the orthogonally connected same-colour group of every cell of
// rows 0..lastRow; empty cells and the rows after lastRow get 0.
void computeGroupSizes(const CellGrid& cells, int lastRow, CellGrid& sizes);

// The size computeGroupSizes would give the one cell (column, row), without filling a grid.
int groupSizeAt(const CellGrid& cells, int lastRow, int column, int row);

// One frame of gravity: in each column the lowest gap under a block closes by one row (cells
// and star marks move together). True when any column moved.
bool settleOneRow(CellGrid& cells, MarkGrid& stars);

}  // namespace field
