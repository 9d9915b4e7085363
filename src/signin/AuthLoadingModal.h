#pragma once
// The sign-in screen's loading window: a full-screen layer that takes every press, with a card
// showing either the busy form (snowflake, no way out) or the failure form (cross, "Tamam").

#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;

class AuthLoadingModal : public QWidget {
    Q_OBJECT

public:
    // Above the screen, the notification layers (115) and the simulated ad window (120).
    static constexpr int LAYER_ORDER = 200;
    static constexpr int CARD_MIN_WIDTH = 360;
    static constexpr int CARD_MIN_HEIGHT = 220;
    static constexpr int CLOSE_WIDTH = 140;
    static constexpr int CLOSE_HEIGHT = 42;
    // A message from the server is cut to this many characters.
    static constexpr int MAX_MESSAGE_CHARS = 300;

    static inline const QColor BUSY_TITLE_COLOR = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 1.0f);
    static inline const QColor BUSY_MESSAGE_COLOR = QColor::fromRgbF(0.75f, 0.88f, 1.0f, 1.0f);
    static inline const QColor FAILURE_TITLE_COLOR = QColor::fromRgbF(1.0f, 0.35f, 0.35f, 1.0f);
    static inline const QColor FAILURE_MESSAGE_COLOR = QColor::fromRgbF(1.0f, 0.75f, 0.75f, 1.0f);

    explicit AuthLoadingModal(QWidget* parent = nullptr);

    // Sets the form and its texts, then shows the window.
    void show_form(const QString& title, const QString& message, bool is_error);

    QLabel* spinner() const { return _spinner; }
    QLabel* title() const { return _title; }
    QLabel* message() const { return _message; }
    QPushButton* close_button() const { return _close; }

signals:
    void close_pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* _spinner = nullptr;
    QLabel* _title = nullptr;
    QLabel* _message = nullptr;
    QPushButton* _close = nullptr;
};
