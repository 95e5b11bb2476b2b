#pragma once
// The program's 16 x 16 button and image-list pictures, drawn in code from the
// sixteen classic colours so they stay crisp at their one size.

#include <QIcon>
#include <QList>
#include <QPixmap>

class Glyphs {
public:
    static constexpr int kSize = 16;

    // The window's image list: 0 open folder, 1 floppy disk, 2 red triangle, 3 green triangle.
    static QList<QPixmap> ImageList();

    static QPixmap OpenFolder();
    static QPixmap FloppyDisk();
    static QPixmap RedTriangle();
    static QPixmap GreenTriangle();
    static QPixmap Cross();
    static QPixmap Info();
    static QPixmap Invert();
    static QPixmap Fill();
    static QPixmap Plus();
    static QPixmap Minus();
    static QPixmap Note();

    // The window's own icon: the installed one where the desktop's icon theme has it,
    // else the same picture (a grid with a played row and its lamps) drawn here.
    static QIcon WindowIcon();
};
