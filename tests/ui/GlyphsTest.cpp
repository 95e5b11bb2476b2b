/*
 * Checks the drawn glyphs by their pixels: that they differ from one another, that the image list
 * holds the expected ones in order, and that the window icon is drawn at several sizes. Pixmaps
 * are mostly turned into images of one format first, so that they can be compared whole or pixel
 * by pixel.
 */
#include "ui/Glyphs.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace {

// QImage's comparison also looks at the format, so both sides are brought to the same one, with an
// alpha channel for the transparency checks.
QImage ImageOf(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts fully opaque pixels only; a half-transparent edge pixel with alpha 128 adds nothing.
int OpaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
    return count;
}

TEST(Glyphs, EveryGlyphIsItsOwnSixteenPixelPicture)
{
    const std::vector<QPixmap> glyphs = {Glyphs::OpenFolder(), Glyphs::FloppyDisk(), Glyphs::RedTriangle(), Glyphs::GreenTriangle(),
                                         Glyphs::Cross(),      Glyphs::Info(),       Glyphs::Invert(),      Glyphs::Fill(),
                                         Glyphs::Plus(),       Glyphs::Minus(),      Glyphs::Note()};
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const QImage image = ImageOf(glyphs[i]);
        EXPECT_EQ(image.size(), QSize(16, 16)) << i;
        // Drawn on a transparent ground, and not just a dot.
        EXPECT_GT(OpaquePixels(image), 15) << i;
        EXPECT_LT(OpaquePixels(image), 16 * 16) << i;
        // Comparing with the earlier glyphs alone meets each pair once: 11 glyphs make 55
        // comparisons.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(image, ImageOf(glyphs[j])) << i << " looks like " << j;
    }
}

TEST(Glyphs, ImageListHoldsFolderFloppyAndTheTwoTriangles)
{
    const QList<QPixmap> images = Glyphs::ImageList();
    ASSERT_EQ(images.size(), 4);
    EXPECT_EQ(ImageOf(images[0]), ImageOf(Glyphs::OpenFolder()));
    EXPECT_EQ(ImageOf(images[1]), ImageOf(Glyphs::FloppyDisk()));

    // The start/stop pair: one shape, red inside one and green inside the other.
    const QImage red = ImageOf(images[2]);
    const QImage green = ImageOf(images[3]);
    // This point has to lie in the filled part of both triangles, away from the outline, or the
    // exact colour checks fail.
    const QPoint inside(7, 8);
    EXPECT_EQ(QColor(red.pixel(inside)), QColor(Qt::red));
    EXPECT_EQ(QColor(green.pixel(inside)), QColor(Qt::green));
    // Only alpha is compared, since the colours differ on purpose while the shape must match.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(qAlpha(red.pixel(x, y)), qAlpha(green.pixel(x, y))) << x << "," << y;
}

} // namespace

TEST(Glyphs, TheWindowIconShowsAtEverySizeADesktopAsksFor)
{
    const QIcon icon = Glyphs::WindowIcon();
    for (const int size : {16, 32, 48}) {
        const QImage image = icon.pixmap(size, size).toImage();
        // A wrong width ends the test here, before the centre pixel, (24, 24) at size 48, is read.
        ASSERT_EQ(image.width(), size);
        EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 0) << size << ": drawn, not blank";
    }
}
