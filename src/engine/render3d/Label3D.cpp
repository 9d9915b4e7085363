/*
 * Paints text into an image and hands it to the sprite base. A setter that changes a value stores
 * it and calls refresh_image, which passes the whole look to the static render_text. That consults
 * one process-wide cache, guarded by a mutex, before painting.
 */
#include "engine/render3d/Label3D.h"

#include <QCache>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Image bytes kept for labels no longer shown; labels with changing text (scores, timers) would
// otherwise grow the cache for as long as the program runs.
constexpr qsizetype TEXT_CACHE_BYTES = 16 * 1024 * 1024;
constexpr int MAX_FONT_SIZE = 512;
// A label's image is made from at most this much of its text, so no text (a server name of a
// million characters, thousands of line breaks) can build a huge image or stall a frame.
constexpr qsizetype MAX_TEXT_CHARS = 256;
constexpr qsizetype MAX_TEXT_LINES = 8;
constexpr int MAX_IMAGE_SIDE = 4096;

}  // namespace

Label3D::Label3D(Node3D* parent) : Sprite3D(parent)
{
    set_billboard(true);
    set_pixel_size(0.005f);
}

Label3D::Label3D(const QString& text, Node3D* parent) : Label3D(parent) { set_text(text); }

void Label3D::set_text(const QString& text)
{
    if (text != _text) {
        _text = text;
        refresh_image();
    }
}

void Label3D::set_font_size(int pixels)
{
    // Clamped before the comparison, so asking for 600 when the size is already 512 makes no new
    // image.
    pixels = std::clamp(pixels, 1, MAX_FONT_SIZE);
    if (pixels != _font_size) {
        _font_size = pixels;
        refresh_image();
    }
}

void Label3D::set_color(const QColor& color)
{
    if (color != _color) {
        _color = color;
        refresh_image();
    }
}

void Label3D::set_outline_size(int pixels)
{
    pixels = std::clamp(pixels, 0, MAX_FONT_SIZE);
    if (pixels != _outline_size) {
        _outline_size = pixels;
        refresh_image();
    }
}

void Label3D::set_outline_color(const QColor& color)
{
    if (color != _outline_color) {
        _outline_color = color;
        refresh_image();
    }
}

void Label3D::refresh_image()
{
    set_image(render_text(_text, _font_size, _color, _outline_size, _outline_color));
}

QImage Label3D::render_text(const QString& full_text, int font_size, const QColor& color, int outline_size,
                            const QColor& outline_color)
{
    QString text = full_text.left(MAX_TEXT_CHARS);
    // The cut counts UTF-16 units and can split a surrogate pair; the orphaned first half is
    // dropped, leaving 255 units.
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        text.chop(1);
    }
    if (text.isEmpty()) {
        return {};
    }
    static QMutex mutex;
    static QCache<QString, QImage> cache(TEXT_CACHE_BYTES);
    // Built from the shortened text, so long texts with the same head share an image. The text
    // comes last, so a '|' in it cannot blur the other fields.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(QString::number(font_size), color.name(QColor::HexArgb), QString::number(outline_size),
                                 outline_color.name(QColor::HexArgb), text);
    // Held until return, so lookup, painting and insertion are one step and two threads never
    // paint the same look twice.
    const QMutexLocker lock(&mutex);
    if (const QImage* hit = cache.object(key)) {
        return *hit;
    }

    QFont font = QGuiApplication::font();
    font.setPixelSize(font_size);
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n')).mid(0, MAX_TEXT_LINES);
    qreal width = 0.0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    // Room for the outline on every side, plus a pixel for antialiased edges: outline 2 gives
    // margin 3, and a text 100.2 wide gives an image 107 wide.
    const int margin = outline_size + 1;
    const QSize size(std::min(int(std::ceil(width)) + 2 * margin, MAX_IMAGE_SIDE),
                     std::min(int(std::ceil(metrics.height() * lines.size())) + 2 * margin, MAX_IMAGE_SIDE));

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i) {
        const qreal x = margin + (width - metrics.horizontalAdvance(lines[i])) * 0.5;
        path.addText(QPointF(x, margin + metrics.ascent() + metrics.height() * i), font, lines[i]);
    }
    if (outline_size > 0) {
        // The pen is centred on the glyph edge, so only half its width shows outside; the fill
        // painted afterwards covers the inner half.
        QPen pen(outline_color, 2.0 * outline_size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
    painter.fillPath(path, color);
    painter.end();

    // The cache owns the heap copy and deletes it at once if its cost exceeds the whole budget, so
    // the local image is returned instead.
    cache.insert(key, new QImage(image), std::max<qsizetype>(image.sizeInBytes(), 1));
    return image;
}
