/*
 * Measures each text's advance in the label's own font against the contents rectangle, so margins
 * narrow the room and an exact fit passes.
 */
#include "support/LabelText.h"

#include <QFontMetrics>
#include <QLabel>

namespace LabelText {

bool drawn_whole(const QLabel* label)
{
    return QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width();
}

QStringList cut_off(const QList<QLabel*>& labels)
{
    QStringList cut;
    for (const QLabel* label : labels) {
        if (!drawn_whole(label)) {
            cut.append(label->text());
        }
    }
    return cut;
}

}  // namespace LabelText
