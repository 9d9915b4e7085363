/*
 * Builds a translucent cover with a greeting and a spinning glyph, and keeps mouse input from the
 * widget below. The constructor lays out both labels, copies the parent's rectangle and then
 * starts the rotation, which runs on a scene-tree tween, while painting only fills the backdrop
 * behind the labels.
 */
#include "signin/AuthSplash.h"

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Alpha 235 of 255 is about 92% opaque, so the parent still shows faintly through.
const QColor BACKDROP_COLOR(6, 22, 44, 235);
constexpr int SPACING = 14;
constexpr int SNOWFLAKE_FONT = 42;
constexpr int MESSAGE_FONT = 20;

}  // namespace

AuthSplash::AuthSplash(const QString& nickname, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AuthSplash"));
    setAttribute(Qt::WA_NoMousePropagation);

    _snowflake = new QLabel(QStringLiteral("❄\uFE0F"), this);
    _snowflake->setObjectName(QStringLiteral("SplashSnowflake"));
    _snowflake->setAlignment(Qt::AlignCenter);
    QFont snowflake_font = _snowflake->font();
    snowflake_font.setPixelSize(SNOWFLAKE_FONT);
    _snowflake->setFont(snowflake_font);
    // Room for the glyph's corners while it turns.
    _snowflake->setMinimumSize(2 * SNOWFLAKE_FONT, 2 * SNOWFLAKE_FONT);

    _message = new QLabel(QStringLiteral("Hoş Geldin %1!\nLobiye Bağlanılıyor...").arg(nickname), this);
    _message->setObjectName(QStringLiteral("SplashMessage"));
    _message->setAlignment(Qt::AlignCenter);
    // Plain text keeps markup characters in a nickname literal.
    _message->setTextFormat(Qt::PlainText);
    QFont message_font = _message->font();
    message_font.setPixelSize(MESSAGE_FONT);
    message_font.setBold(true);
    _message->setFont(message_font);
    _message->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(MESSAGE_COLOR.name()));

    auto* column = new QVBoxLayout(this);
    column->setSpacing(SPACING);
    column->addStretch(1);
    column->addWidget(_snowflake, 0, Qt::AlignHCenter);
    column->addWidget(_message, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Needs a non-null parent. The size is taken once here, so a later resize of the parent must
    // set it again.
    setGeometry(parent->rect());
    start_turning();
}

void AuthSplash::start_turning()
{
    SceneTree* tree = SceneTree::get();
    if (!tree) {
        // Without a scene tree the splash still shows, with the snowflake at rest.
        return;
    }
    TransformEffect* effect = TransformEffect::of(_snowflake);
    Tween* turn = tree->create_tween(this);
    // Zero means endless; 360 degrees looks the same as 0, so each restart is seamless.
    turn->set_loops(0);
    turn->tween_property(effect, "rotation_degrees", 360.0, TURN_SECONDS).from(0.0);
}

void AuthSplash::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), BACKDROP_COLOR);
}

void AuthSplash::mousePressEvent(QMouseEvent* event)
{
    // Presses on the labels arrive here too, since a plain QLabel ignores them.
    event->accept();
}
