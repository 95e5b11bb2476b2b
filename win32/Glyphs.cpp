/*
 * Draws small pictures with GDI and turns each into an icon. MakeGlyph runs the same Draw twice on
 * one memory device context, first into a colour bitmap and then into a one-bit mask, and joins
 * the two. GlyphCanvas hides the difference between the passes, and Scale lets Draw work in a
 * 16-unit square at any icon size. Background fills are in pixels, so they must come while the
 * context is unscaled.
 */
#include "win32/Glyphs.h"

namespace {

// Draws in a 16-unit square whatever the icon's size. On the mask everything drawn is
// black (opaque) on white (see-through); on the picture it has its colours on black.
class GlyphCanvas {
public:
    GlyphCanvas(HDC dc, bool mask)
        : dc_(dc)
        , mask_(mask)
    {
    }

    void Rect(int left, int top, int right, int bottom, COLORREF color) const
    {
        const RECT rect{left, top, right, bottom};
        // The mask pass ignores the colour: even a white part must be black there, or it would
        // turn see-through.
        HBRUSH brush = CreateSolidBrush(mask_ ? RGB(0, 0, 0) : color);
        FillRect(dc_, &rect, brush);
        DeleteObject(brush);
    }

    void Polygon(const POINT* points, int count, COLORREF color) const
    {
        HBRUSH brush = CreateSolidBrush(mask_ ? RGB(0, 0, 0) : color);
        // The pen has the fill's colour, so the shape gets no outline of its own. Its width is one
        // unit of the 16, so it grows with the icon.
        HPEN pen = CreatePen(PS_SOLID, 1, mask_ ? RGB(0, 0, 0) : color);
        HGDIOBJ oldBrush = SelectObject(dc_, brush);
        HGDIOBJ oldPen = SelectObject(dc_, pen);
        ::Polygon(dc_, points, count);
        // The old objects go back in first, because GDI objects must not be deleted while selected
        // into a context.
        SelectObject(dc_, oldBrush);
        SelectObject(dc_, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }

    void Ellipse(int left, int top, int right, int bottom, COLORREF color) const
    {
        HBRUSH brush = CreateSolidBrush(mask_ ? RGB(0, 0, 0) : color);
        HPEN pen = CreatePen(PS_SOLID, 1, mask_ ? RGB(0, 0, 0) : color);
        HGDIOBJ oldBrush = SelectObject(dc_, brush);
        HGDIOBJ oldPen = SelectObject(dc_, pen);
        ::Ellipse(dc_, left, top, right, bottom);
        SelectObject(dc_, oldBrush);
        SelectObject(dc_, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }

private:
    HDC dc_;
    bool mask_;
};

// Later shapes cover earlier ones, so the order of calls within a case matters: the folder's front
// goes over its back, the white label over the disk.
void Draw(Glyph glyph, const GlyphCanvas& canvas)
{
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF white = RGB(255, 255, 255);
    switch (glyph) {
    case Glyph::OpenFolder: {
        canvas.Rect(1, 3, 7, 5, RGB(128, 128, 0));
        canvas.Rect(1, 4, 13, 14, RGB(128, 128, 0));
        const POINT front[] = {{3, 7}, {15, 7}, {13, 13}, {1, 13}};
        canvas.Polygon(front, 4, RGB(255, 255, 0));
        break;
    }
    case Glyph::FloppyDisk:
        canvas.Rect(1, 1, 15, 15, RGB(0, 0, 128));
        canvas.Rect(3, 1, 13, 7, white);
        canvas.Rect(4, 10, 12, 15, RGB(192, 192, 192));
        break;
    // One shape for both; only the colour tells them apart.
    case Glyph::StopTriangle:
    case Glyph::PlayTriangle: {
        const POINT triangle[] = {{4, 2}, {12, 8}, {4, 14}};
        canvas.Polygon(triangle, 3, glyph == Glyph::PlayTriangle ? RGB(0, 160, 0) : RGB(220, 0, 0));
        break;
    }
    case Glyph::Invert:
        // The black square stays visible as a frame round the white part and as the whole right
        // side.
        canvas.Rect(2, 2, 14, 14, black);
        canvas.Rect(3, 3, 8, 13, white);
        break;
    case Glyph::Fill:
        canvas.Rect(2, 2, 14, 14, RGB(0, 0, 128));
        break;
    case Glyph::Plus:
        canvas.Rect(7, 2, 10, 15, RGB(0, 128, 0));
        canvas.Rect(2, 7, 15, 10, RGB(0, 128, 0));
        break;
    case Glyph::Minus:
        canvas.Rect(2, 7, 15, 10, RGB(192, 0, 0));
        break;
    case Glyph::Info:
        canvas.Ellipse(1, 1, 15, 15, RGB(0, 64, 192));
        canvas.Rect(7, 3, 9, 5, white);
        canvas.Rect(7, 6, 9, 12, white);
        break;
    case Glyph::Note: {
        // Two quavers joined by a beam: the heads at the foot, the stems rising on their right.
        const COLORREF navy = RGB(0, 0, 128);
        canvas.Ellipse(1, 10, 7, 15, navy);
        canvas.Ellipse(9, 8, 15, 13, navy);
        canvas.Rect(5, 3, 7, 12, navy);
        canvas.Rect(13, 1, 15, 10, navy);
        const POINT beam[] = {{5, 3}, {15, 1}, {15, 3}, {5, 5}};
        canvas.Polygon(beam, 4, navy);
        break;
    }
    case Glyph::Cross: {
        const POINT down[] = {{2, 4}, {4, 2}, {14, 12}, {12, 14}};
        const POINT up[] = {{2, 12}, {12, 2}, {14, 4}, {4, 14}};
        canvas.Polygon(down, 4, RGB(200, 0, 0));
        canvas.Polygon(up, 4, RGB(200, 0, 0));
        break;
    }
    }
}

void Scale(HDC dc, int size)
{
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 16, 16, nullptr);
    SetViewportExtEx(dc, size, size, nullptr);
}

} // namespace

HICON MakeGlyph(Glyph glyph, int size)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
    // compatible with it would have no colours.
    HBITMAP color = CreateCompatibleBitmap(screen, size, size);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ReleaseDC(nullptr, screen);

    const RECT all{0, 0, size, size};
    HGDIOBJ old = SelectObject(dc, color);
    // What the mask leaves see-through must be black here, because the icon's colours are combined
    // with the background by XOR.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Scale(dc, size);
    Draw(glyph, GlyphCanvas(dc, false));
    SelectObject(dc, mask);
    // Back to pixels, the units of `all`, before the mask is filled.
    SetMapMode(dc, MM_TEXT);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Scale(dc, size);
    Draw(glyph, GlyphCanvas(dc, true));
    // Frees the mask from the context before it is handed on and deleted.
    SelectObject(dc, old);
    DeleteDC(dc);

    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so ours are deleted whether or not it made an icon.
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}
