#pragma once
// A one-line label that shows as much of its text as fits its width and ends it with "…" when the
// rest does not fit, measured in the font it is drawn in. A style sheet sets that font only when
// the label is polished, and a layout sets the width only when the screen is laid out, both after
// the text was set; the label cuts its text again whenever either changes.

#include <QLabel>
#include <QString>

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void set_full_text(const QString& text);

    // As narrow as the "…" alone, so that a long text never widens the layout it stands in.
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void cut();

    QString _full_text;
};
