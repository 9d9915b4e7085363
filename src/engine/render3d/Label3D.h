#pragma once
// Text in the scene, drawn into an image and shown as a billboard that faces the camera.

#include "engine/render3d/Sprite3D.h"

#include <QColor>
#include <QString>

// The images are shared through a bounded cache keyed by text, colours and sizes, so labels with
// the same look (and the renderer's textures of them) are made once.
class Label3D : public Sprite3D {
    Q_OBJECT

public:
    explicit Label3D(Node3D* parent = nullptr);
    explicit Label3D(const QString& text, Node3D* parent = nullptr);

    QString text() const { return _text; }
    void set_text(const QString& text);
    // Pixel height of the font in the image.
    int font_size() const { return _font_size; }
    void set_font_size(int pixels);
    QColor color() const { return _color; }
    void set_color(const QColor& color);
    // Width in image pixels of the outline around the glyphs; 0 draws none.
    int outline_size() const { return _outline_size; }
    void set_outline_size(int pixels);
    QColor outline_color() const { return _outline_color; }
    void set_outline_color(const QColor& color);

    // The cached image of a text; null for an empty text. Only the head of a long text is drawn
    // (a few hundred characters, a few lines) and the image is never larger than a texture.
    static QImage render_text(const QString& text, int font_size, const QColor& color, int outline_size,
                              const QColor& outline_color);

private:
    void refresh_image();

    QString _text;
    int _font_size = 32;
    QColor _color = Qt::white;
    int _outline_size = 0;
    QColor _outline_color = Qt::black;
};
