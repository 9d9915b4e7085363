/*
 * Keeps the whole text apart from the cut one that QLabel holds, so a label that grows wider can
 * show more again.
 */
#include "ui/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    // As plain text, tags in the text are drawn as the same characters that cut() measures.
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::set_full_text(const QString& text)
{
    _full_text = text;
    cut();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(QChar(0x2026)) + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        cut();
    }
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    cut();
}

void ElidedLabel::cut()
{
    setText(fontMetrics().elidedText(_full_text, Qt::ElideRight, contentsRect().width()));
}
