#pragma once
// A window of the lobby's prepared layout that stands over the whole screen: it fills its parent
// at every change of size and comes to the top whenever it is shown. Its dimmed background takes
// every press, so nothing below it can be clicked while it is open.

#include <QObject>

class QWidget;

class LayoutOverlay : public QObject {
    Q_OBJECT

public:
    // The window stays a child of its parent; the helper lives as long as the window.
    static void attach(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LayoutOverlay(QWidget* window);

    QWidget* _window;
};
