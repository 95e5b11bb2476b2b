#include "ui/Glyphs.h"

#include <QPainter>
#include <QPolygon>

#include <functional>

namespace {

// The sixteen-colour palette the pictures keep to.
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kOlive(0x80, 0x80, 0x00);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kGray(0x80, 0x80, 0x80);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// A transparent 16 x 16 pixmap with whatever `draw` puts on it, without
// antialiasing so every edge falls on whole pixels.
QPixmap Draw(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(Glyphs::kSize, Glyphs::kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    draw(painter);
    return pixmap;
}

void FillPolygon(QPainter& painter, const QPolygon& polygon, const QColor& fill, const QColor& outline)
{
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawPolygon(polygon);
}

// A square with a black outline whose left `filledColumns` columns of its inside are navy.
QPixmap Square(int filledColumns)
{
    return Draw([filledColumns](QPainter& painter) {
        painter.fillRect(2, 2, 12, 12, kBlack);
        painter.fillRect(3, 3, 10, 10, kWhite);
        painter.fillRect(3, 3, filledColumns, 10, kNavy);
    });
}

QPixmap Triangle(const QColor& fill, const QColor& outline)
{
    return Draw([&](QPainter& painter) { FillPolygon(painter, QPolygon({{4, 2}, {11, 8}, {4, 14}}), fill, outline); });
}

} // namespace

QList<QPixmap> Glyphs::ImageList()
{
    return {OpenFolder(), FloppyDisk(), RedTriangle(), GreenTriangle()};
}

QPixmap Glyphs::OpenFolder()
{
    return Draw([](QPainter& painter) {
        // The back of the folder with its tab, then the front flap swung open towards the viewer.
        FillPolygon(painter, QPolygon({{1, 3}, {5, 3}, {6, 4}, {12, 4}, {12, 13}, {1, 13}}), kOlive, kBlack);
        FillPolygon(painter, QPolygon({{4, 7}, {15, 7}, {12, 13}, {1, 13}}), kYellow, kBlack);
    });
}

QPixmap Glyphs::FloppyDisk()
{
    return Draw([](QPainter& painter) {
        // Body with a cut corner, metal shutter with its slot at the top, white label below.
        FillPolygon(painter, QPolygon({{1, 1}, {13, 1}, {14, 2}, {14, 14}, {1, 14}}), kNavy, kBlack);
        painter.fillRect(4, 1, 8, 5, kSilver);
        painter.fillRect(9, 2, 2, 3, kNavy);
        painter.fillRect(3, 8, 10, 6, kWhite);
        painter.fillRect(4, 10, 8, 1, kGray);
        painter.fillRect(4, 12, 8, 1, kGray);
    });
}

QPixmap Glyphs::RedTriangle()
{
    return Triangle(kRed, kMaroon);
}

QPixmap Glyphs::GreenTriangle()
{
    return Triangle(kLime, kGreen);
}

QPixmap Glyphs::Cross()
{
    return Draw([](QPainter& painter) {
        // Two-pixel diagonals built from pixel blocks, so both arms are the same width.
        for (int i = 0; i < 10; ++i) {
            painter.fillRect(3 + i, 3 + i, 2, 2, kRed);
            painter.fillRect(11 - i, 3 + i, 2, 2, kRed);
        }
    });
}

QPixmap Glyphs::Info()
{
    return Draw([](QPainter& painter) {
        painter.setPen(kNavy);
        painter.setBrush(kBlue);
        painter.drawEllipse(1, 1, 13, 13);
        painter.fillRect(7, 3, 2, 2, kWhite);
        painter.fillRect(7, 6, 2, 6, kWhite);
        painter.fillRect(6, 6, 1, 1, kWhite);
        painter.fillRect(6, 11, 4, 1, kWhite);
    });
}

QPixmap Glyphs::Invert()
{
    return Square(5);
}

QPixmap Glyphs::Fill()
{
    return Square(10);
}

QPixmap Glyphs::Plus()
{
    return Draw([](QPainter& painter) {
        painter.fillRect(2, 7, 12, 2, kGreen);
        painter.fillRect(7, 2, 2, 12, kGreen);
    });
}

QPixmap Glyphs::Minus()
{
    return Draw([](QPainter& painter) { painter.fillRect(2, 7, 12, 2, kMaroon); });
}

QPixmap Glyphs::Note()
{
    return Draw([](QPainter& painter) {
        // Two quavers joined by a beam: the heads at the foot, the stems rising on their right.
        painter.setPen(kBlack);
        painter.setBrush(kNavy);
        painter.drawEllipse(1, 10, 5, 4);
        painter.drawEllipse(9, 8, 5, 4);
        painter.fillRect(5, 3, 2, 9, kNavy);
        painter.fillRect(13, 1, 2, 9, kNavy);
        FillPolygon(painter, QPolygon({{5, 3}, {14, 1}, {14, 3}, {5, 5}}), kNavy, kNavy);
    });
}

QIcon Glyphs::WindowIcon()
{
    QIcon drawn;
    for (const int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Drawn on the icon file's 64-unit square.
        painter.scale(size / 64.0, size / 64.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2b, 0x2f, 0x36));
        painter.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
        painter.setBrush(QColor(0x4a, 0x51, 0x5c));
        for (const int top : {9, 17, 33, 41})
            painter.drawRect(QRectF(7, top, 50, 5));
        painter.setBrush(QColor(0xe5, 0x39, 0x35));
        painter.drawRect(QRectF(5, 24, 54, 7));
        for (int lamp = 0; lamp < 8; ++lamp) {
            painter.setBrush(lamp % 3 == 1 ? QColor(0xe5, 0x39, 0x35) : QColor(0x00, 0xe6, 0x00));
            painter.drawEllipse(QPointF(10 + lamp * 6.29, 53), 3, 3);
        }
        painter.end();
        drawn.addPixmap(pixmap);
    }
    return QIcon::fromTheme(QStringLiteral("org.example.ravelon"), drawn);
}
