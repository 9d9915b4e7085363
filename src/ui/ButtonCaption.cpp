/*
 * Doubles "&" on the way to a button and halves it on the way back, so shown returns what set was
 * given.
 */
#include "ui/ButtonCaption.h"

#include <QAbstractButton>

void ButtonCaption::set(QAbstractButton* button, const QString& text)
{
    QString escaped = text;
    button->setText(escaped.replace(u'&', QStringLiteral("&&")));
}

QString ButtonCaption::shown(const QAbstractButton* button)
{
    return button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}
