#pragma once
// The buttons' 16 x 16 pictures, drawn with GDI at the screen's scale: our own drawings.

#include <windows.h>

enum class Glyph { OpenFolder, FloppyDisk, StopTriangle, PlayTriangle, Invert, Fill, Plus, Minus, Info, Cross, Note };

// An icon `size` pixels square; the caller destroys it.
HICON MakeGlyph(Glyph glyph, int size);
