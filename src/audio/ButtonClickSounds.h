#pragma once
// Makes every button and option list of the program click when it is pressed down, with no code
// in the screens.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// An application-wide event filter, so buttons made at any time are covered. It reacts to the
// press itself (mouse or touch), not the release, and once per press of a button: a touch that
// Qt also hands on as a mouse press clicks once.
class ButtonClickSounds : public QObject {
    Q_OBJECT

public:
    explicit ButtonClickSounds(std::function<void()> on_press, QObject* parent = nullptr);
    ~ButtonClickSounds() override;
    ButtonClickSounds(const ButtonClickSounds&) = delete;
    ButtonClickSounds& operator=(const ButtonClickSounds&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> _on_press;
    // The last touch that clicked: the mouse press Qt makes from it carries its time stamp.
    QPointer<QWidget> _touched_button;
    quint64 _touch_timestamp = 0;
};
