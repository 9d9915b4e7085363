// Draws the map selection cards' pictures: a stylised look down on each of the three maps.
// Run: kelvora_map_pictures OUTPUT_FOLDER (tools/make-map-pictures builds and runs it).

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Sizes the canvas and gradient background, but most shapes use literal pixels laid out for 656 by
// 660, so a new size would leave them where they are.
const QSize PICTURE(656, 660);

// Covers the whole canvas, so it has to run before anything else is drawn. It leaves the painter
// with no pen and a translucent white brush.
void snow_ground(QPainter& p, const QColor& top, const QColor& bottom)
{
    QLinearGradient sky(0, 0, 0, PICTURE.height());
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    p.fillRect(QRect(QPoint(0, 0), PICTURE), sky);
    // The fixed seed repeats the same number sequence on each run. Adding or reordering draws
    // shifts every later flake.
    QRandomGenerator flakes(7);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 260; ++i) {
        const double r = 1.0 + flakes.bounded(2.5);
        p.setBrush(QColor(255, 255, 255, 60 + flakes.bounded(140)));
        p.drawEllipse(QPointF(flakes.bounded(PICTURE.width()), flakes.bounded(PICTURE.height())), r, r);
    }
}

// Callers must set their own pen and brush again afterwards, since this ends with no pen and the
// highlight brush. The highlight is inset by 4 and takes 28% of the height: a 120 by 60 block gets
// a strip of 112 by 16.8.
void block(QPainter& p, const QRectF& r, const QColor& face)
{
    p.setPen(QPen(face.darker(160), 3));
    p.setBrush(face);
    p.drawRoundedRect(r, 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(QRectF(r.left() + 4, r.top() + 4, r.width() - 8, r.height() * 0.28), 4, 4);
}

QImage arena()
{
    QImage image(PICTURE, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    snow_ground(p, QColor(120, 190, 240), QColor(225, 242, 255));
    p.setPen(QPen(QColor(255, 255, 255, 160), 4, Qt::DashLine));
    p.drawLine(PICTURE.width() / 2, 60, PICTURE.width() / 2, PICTURE.height() - 60);
    const QColor containers[] = {QColor(60, 130, 220), QColor(235, 128, 40), QColor(90, 170, 210)};
    int i = 0;
    for (const QRectF& r : {QRectF(90, 140, 120, 60), QRectF(440, 460, 120, 60), QRectF(270, 290, 110, 80),
                            QRectF(110, 450, 70, 110), QRectF(470, 120, 70, 110), QRectF(280, 90, 90, 40),
                            QRectF(280, 540, 90, 40)}) {
        // The index wraps over the three colours, so the seventh block (i = 6) gets the first
        // colour again.
        block(p, r, containers[i++ % 3]);
    }
    p.setBrush(QColor(255, 255, 255));
    p.setPen(QPen(QColor(170, 200, 230), 3));
    p.drawEllipse(QPointF(328, 250), 22, 22);
    p.drawEllipse(QPointF(328, 215), 15, 15);
    return image;
}

QImage canyon()
{
    QImage image(PICTURE, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    snow_ground(p, QColor(150, 215, 235), QColor(230, 248, 250));
    QPainterPath river;
    // The outline follows the upper bank left to right, then the lower bank right to left, so it
    // closes into a band without crossing itself.
    river.moveTo(0, 300);
    river.cubicTo(200, 250, 420, 380, PICTURE.width(), 320);
    river.lineTo(PICTURE.width(), 400);
    river.cubicTo(420, 460, 200, 330, 0, 390);
    river.closeSubpath();
    QLinearGradient water(0, 280, 0, 420);
    water.setColorAt(0, QColor(40, 150, 200));
    water.setColorAt(1, QColor(20, 90, 160));
    p.setPen(QPen(QColor(200, 240, 255), 4));
    p.setBrush(water);
    p.drawPath(river);
    // Drawn after the river so that the bridges lie across the water.
    for (const QRectF& bridge : {QRectF(150, 250, 60, 170), QRectF(450, 270, 60, 170)}) {
        block(p, bridge, QColor(150, 110, 70));
    }
    p.setBrush(QColor(200, 80, 60));
    p.setPen(QPen(QColor(110, 40, 30), 3));
    p.drawEllipse(QRectF(300, 325, 70, 26));
    p.drawEllipse(QRectF(560, 340, 60, 22));
    for (const QRectF& wall : {QRectF(40, 60, 580, 50), QRectF(40, 560, 580, 50)}) {
        block(p, wall, QColor(170, 210, 235));
    }
    return image;
}

QImage pyramid()
{
    QImage image(PICTURE, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    snow_ground(p, QColor(80, 60, 150), QColor(200, 190, 245));
    const QPointF centre(PICTURE.width() / 2.0, PICTURE.height() / 2.0);
    for (int step = 0; step < 4; ++step) {
        // Half-widths run 230, 175, 120, 65. The largest square goes first, because each later one
        // paints over its middle; a sixth step would make the half-width negative.
        const double half = 230 - step * 55;
        block(p, QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half),
              QColor(150 + step * 20, 200 + step * 10, 245));
    }
    // The gradient reaches zero alpha at radius 60, the same as the ellipse below, so the glow
    // fades out without a hard rim.
    QRadialGradient glow(centre, 60);
    glow.setColorAt(0, QColor(200, 90, 255, 230));
    glow.setColorAt(1, QColor(120, 40, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, 60, 60);
    p.setBrush(QColor(170, 70, 240));
    p.setPen(QPen(Qt::white, 2));
    for (int i = 0; i < 5; ++i) {
        // Offsets run from -28 to 28 across, while y alternates between -5 and 5, giving a zigzag
        // centred on the top step.
        p.drawEllipse(centre + QPointF((i - 2) * 14, (i % 2) * 10 - 5), 8, 8);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt removes the options it recognises from argc and argv here, so the count is checked
    // afterwards.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvora_map_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The chain stops at the first failed save: later pictures are not drawn, earlier files stay,
    // and the exit code is 1. Nothing here creates the output folder, so it must already exist.
    const bool ok = arena().save(out.filePath(QStringLiteral("frostbite_arena.png")))
                    && canyon().save(out.filePath(QStringLiteral("glacier_canyon.png")))
                    && pyramid().save(out.filePath(QStringLiteral("frost_pyramid_card_bg.jpg")), "JPG", 88);
    return ok ? 0 : 1;
}
