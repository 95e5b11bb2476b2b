#pragma once
// An inclusive rectangle of cells, as the grid's selection gives it.

struct CellRect {
    int left = 1;
    int top = 1;
    int right = 1;
    int bottom = 1;

    bool Contains(int column, int row) const { return column >= left && column <= right && row >= top && row <= bottom; }
    bool operator==(const CellRect&) const = default;
};
