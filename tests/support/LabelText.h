#pragma once
// What a label shows of its text, measured the way it is drawn.

#include <QList>
#include <QStringList>

class QLabel;

namespace LabelText {

// Whether the label's one line of text fits inside it in the font it is drawn in, so no letter is
// cut off at its edges.
bool drawn_whole(const QLabel* label);
// The texts of those labels that do not fit.
QStringList cut_off(const QList<QLabel*>& labels);

}  // namespace LabelText
