#pragma once
// The notification centre: a modal window over the whole screen listing every notification, newest
// first, each with a button that performs its action.

#include "engine/json/Json.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class Tween;

class NotificationCenter : public QWidget {
    Q_OBJECT

public:
    using JsonValue = Json::JsonValue;
    using ListSource = std::function<QList<JsonValue>()>;
    using Action = std::function<void(const JsonValue& record)>;

    static constexpr double FADE_IN_SECONDS = 0.16;
    static constexpr double FADE_OUT_SECONDS = 0.14;
    static constexpr int CARD_MIN_WIDTH = 780;
    static constexpr int CARD_MIN_HEIGHT = 520;

    // list gives the notifications to show; on_action runs with the record an entry was built from.
    NotificationCenter(const QPixmap& logo, ListSource list, Action on_action, QWidget* parent = nullptr);

    // Rebuilds the list and fades in from transparent (again, when already open).
    void open_center();
    // Fades out and hides; nothing when hidden.
    void close_center();
    bool is_open() const;
    void rebuild_list();
    void apply_captions();

    // Entry buttons in list order, for the screen tests.
    QList<QPushButton*> entry_buttons() const;
    QPushButton* close_button() const { return _close_button; }
    QPushButton* corner_close_button() const { return _corner_close_button; }
    QLabel* title_label() const { return _title; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void build(const QPixmap& logo);
    QWidget* make_entry(const JsonValue& record, bool turkish);

    ListSource _list;
    Action _on_action;
    bool _closing = false;
    QPointer<Tween> _fade;
    QWidget* _card = nullptr;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    QPushButton* _corner_close_button = nullptr;
    QPushButton* _close_button = nullptr;
    QWidget* _entries = nullptr;
    QVBoxLayout* _entries_layout = nullptr;
};
