/*
 * Shows a short message near the bottom of its parent, then fades it out and deletes itself. The
 * constructor does it all in order: build the panel, take the parent's size, place the panel,
 * show, and queue the fade. Later size changes only move the panel again.
 */
#include "lobby/LobbyToast.h"

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "lobby/LobbyModal.h"

#include <QHBoxLayout>
#include <QLabel>

LobbyToast::LobbyToast(const QString& message, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LobbyToast"));
    setProperty(LobbyModal::DRAW_ORDER_PROPERTY, DRAW_ORDER);
    // The layer spans the screen for the lobby's stacking; presses go through to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _panel = new QWidget(this);
    _panel->setObjectName(QStringLiteral("ToastPanel"));
    _panel->setAttribute(Qt::WA_StyledBackground);
    _panel->setStyleSheet(QStringLiteral("#ToastPanel { background: rgba(12, 34, 78, 240); border: 2px solid #8fd0ff;"
                                         " border-radius: 12px; }"));
    auto* row = new QHBoxLayout(_panel);
    row->setContentsMargins(16, 8, 16, 8);
    _label = LobbyModal::make_label(message, 14, Qt::white, _panel);
    _label->setAlignment(Qt::AlignCenter);
    row->addWidget(_label);
    if (parent) {
        // The size has to be set before place_panel, which computes the position from width() and
        // height().
        setGeometry(parent->rect());
    }
    place_panel();
    show();
    raise();

    SceneTree* tree = SceneTree::get();
    if (!tree) {
        return;
    }
    TransformEffect* look = TransformEffect::of(_panel);
    // The steps run one after another: 2.2 s of waiting, 0.4 s of fading, then removal, 2.6 s in
    // all.
    Tween* fade = tree->create_tween(this);
    fade->tween_interval(VISIBLE_SECONDS);
    fade->tween_property(look, "opacity", 0.0, FADE_SECONDS);
    fade->tween_callback([this] {
        hide();
        // Deletion waits for the event loop, because this callback runs inside a tween that is
        // bound to the toast.
        deleteLater();
    });
}

void LobbyToast::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place_panel();
}

void LobbyToast::place_panel()
{
    // The panel takes its text's size first, as the position depends on it: a 200 by 40 panel in
    // 800 by 600 lands at x 300, y 490.
    _panel->adjustSize();
    _panel->move((width() - _panel->width()) / 2, height() - BOTTOM_GAP - _panel->height());
}
