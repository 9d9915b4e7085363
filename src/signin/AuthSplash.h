#pragma once
// The welcome splash of a resumed session: a turning snowflake over the player's name.

#include <QColor>
#include <QWidget>

class QLabel;

// Laid over its parent (the sign-in screen), which keeps it at its own size; takes every press.
class AuthSplash : public QWidget {
    Q_OBJECT

public:
    // One full turn of the snowflake takes this long, without end.
    static constexpr double TURN_SECONDS = 1.2;
    static inline const QColor MESSAGE_COLOR = QColor::fromRgbF(0.85f, 0.95f, 1.0f, 1.0f);

    AuthSplash(const QString& nickname, QWidget* parent);

    QLabel* snowflake() const { return _snowflake; }
    QLabel* message() const { return _message; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void start_turning();

    QLabel* _snowflake = nullptr;
    QLabel* _message = nullptr;
};
