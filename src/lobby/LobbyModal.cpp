/*
 * Provides the base of the lobby's code-built windows and the small language and sound helpers
 * shared around the lobby. The constructor builds a dimmed layer holding a centred card and leaves
 * it hidden; the opener then places it, shows it and calls pop_in. Language and click sound come
 * from global services that may be absent, so each helper checks for them.
 */
#include "lobby/LobbyModal.h"

#include "audio/AudioManager.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "ui/LocaleManager.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

bool lobby_is_turkish()
{
    const LocaleManager* locale = LocaleManager::get();
    // Without a locale service the lobby speaks Turkish.
    return !locale || locale->current_lang() == QLatin1String("tr");
}

QString lobby_pick(const QString& tr, const QString& en)
{
    return lobby_is_turkish() ? tr : en;
}

void lobby_play_click()
{
    if (AudioManager* audio = AudioManager::get()) {
        audio->play_click();
    }
}

LobbyModal::LobbyModal(const QString& name, const QColor& dim, int draw_order, QWidget* parent)
    : QWidget(parent), _dim(dim)
{
    setObjectName(name);
    // MainMenu::restack_windows finds its layers by this property and sorts them by its value.
    setProperty(DRAW_ORDER_PROPERTY, draw_order);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    _center = new QWidget(this);
    _center->setObjectName(QStringLiteral("Center"));
    fill->addWidget(_center);
    auto* centring = new QVBoxLayout(_center);
    centring->setAlignment(Qt::AlignCenter);
    _card = new QWidget(_center);
    _card->setObjectName(QStringLiteral("MainCard"));
    _card->setAttribute(Qt::WA_StyledBackground);
    centring->addWidget(_card, 0, Qt::AlignCenter);
    if (parent) {
        setGeometry(parent->rect());
    }
    hide();
}

void LobbyModal::pop_in(const QSize& card_min_size)
{
    TransformEffect* look = TransformEffect::of(_card);
    // The pivot comes from the size passed in, so it does not depend on the layout having sized
    // the card yet.
    look->set_pivot_offset(QPointF(card_min_size.width() / 2.0, card_min_size.height() / 2.0));
    look->set_scale(QPointF(POP_IN_FROM_SCALE, POP_IN_FROM_SCALE));
    look->set_opacity(0.0);
    SceneTree* tree = SceneTree::get();
    // With no tree there is no tween to bring the card back from zero opacity, so it jumps to its
    // final look.
    if (!tree) {
        look->set_scale(QPointF(1.0, 1.0));
        look->set_opacity(1.0);
        return;
    }
    Tween* tween = tree->create_tween(_card);
    // Scale and fade start together; run one after the other, the scaling would pass unseen at
    // zero opacity.
    tween->set_parallel(true);
    tween->tween_property(look, "scale", QPointF(1.0, 1.0), POP_IN_SCALE_SECONDS)
        .set_trans(Tween::Trans::Back)
        .set_ease(Tween::Ease::Out);
    tween->tween_property(look, "opacity", 1.0, POP_IN_FADE_SECONDS).set_trans(Tween::Trans::Linear);
}

QLabel* LobbyModal::make_label(const QString& text, int point_size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Player-made text may hold markup characters; plain text draws them as they are.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-size: %1pt; color: %2; background: transparent;")
                             .arg(point_size)
                             .arg(color.name(QColor::HexArgb)));
    return label;
}

QColor LobbyModal::lighter_by(const QColor& color, double fraction)
{
    // Moves each channel the given share of the way to 1: 0.2 lifted by 0.5 becomes 0.6. Alpha is
    // kept.
    const auto lift = [fraction](float c) { return c + (1.0f - c) * static_cast<float>(fraction); };
    return QColor::fromRgbF(lift(color.redF()), lift(color.greenF()), lift(color.blueF()), color.alphaF());
}

void LobbyModal::mousePressEvent(QMouseEvent* event)
{
    // An accepted press is not passed on to the parent widget, so the lobby behind does not react.
    event->accept();
}

void LobbyModal::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), _dim);
}
