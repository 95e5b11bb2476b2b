#pragma once
// The window's fonts are named after faces most systems lack ("MS Sans Serif", "Arial"),
// which the font system then searches a stand-in for. Searched for every variant (the
// bold buttons, each size), that search is most of what fonts cost the window's start;
// naming the face it found, once, lets every variant be found at once.

#include <QFont>
#include <QFontInfo>

inline QFont WithFaceFound(QFont font)
{
    font.setFamily(QFontInfo(font).family());
    return font;
}
