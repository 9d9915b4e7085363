/*
 * Builds two hidden panels over the HUD, a count badge and a pickup banner, and animates them in
 * and out. The constructor builds both, starts watching the HUD for resizes and places them once;
 * from then on show_count() drives the badge and show_banner() the banner, independently of each
 * other. Each panel has its own tween, which is killed before a new one starts, so that two
 * animations do not pull on the same TransformEffect. Without a SceneTree there is nothing to run
 * a tween, and the values are set at once.
 */
#include "arena/PurpleAmmoUi.h"

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// %1 is the panel's object name and %2 its corner radius. The name in the selector matters: QLabel
// derives from QFrame, so a plain QFrame rule would also draw the background and border around the
// labels inside.
const QString PANEL_STYLE = QStringLiteral(
    "QFrame#%1 { background-color: rgba(44, 12, 70, 225); border: 2px solid rgb(196, 96, 255);"
    " border-radius: %2px; }");

QLabel* add_label(QWidget* parent, const QString& name, int font_size, const QString& color)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: bold; background: transparent;"
                                        " border: none;")
                             .arg(color)
                             .arg(font_size));
    return label;
}

// The panel starts hidden and has a fixed size, so its pivot can be set once: for the 200 x 55
// badge it is (100, 27.5), and scaling then grows and shrinks the panel about its centre.
QFrame* add_panel(QWidget* hud, const QString& name, int radius, int width, int height)
{
    auto* panel = new QFrame(hud);
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setStyleSheet(PANEL_STYLE.arg(name).arg(radius));
    panel->setFixedSize(width, height);
    panel->hide();
    TransformEffect::of(panel)->set_pivot_offset(QPointF(width / 2.0, height / 2.0));
    return panel;
}

}  // namespace

PurpleAmmoUi::PurpleAmmoUi(QWidget* hud, QObject* parent) : QObject(parent), _hud(hud)
{
    // Without a HUD all the panel pointers stay null, and show_count() and show_banner() return
    // early on that.
    if (!hud) {
        return;
    }
    build_badge(hud);
    build_banner(hud);
    hud->installEventFilter(this);
    // The event filter reacts to later resizes only, so the first placement is done here.
    place();
}

QString PurpleAmmoUi::badge_text(int count)
{
    return QStringLiteral("%1x MOR KAR TOPU\n(2 KAT HASAR)").arg(count);
}

QString PurpleAmmoUi::banner_title(int amount)
{
    return QStringLiteral("🔮 %1x MOR KAR TOPU ALINDI!").arg(amount);
}

QString PurpleAmmoUi::banner_subtitle()
{
    // The numbers are fixed text, not computed from the game's damage values; a change of damage
    // has to be repeated here.
    return QStringLiteral("2 Kat Hasar Gücü Devrede! (56 Hasar)");
}

void PurpleAmmoUi::build_badge(QWidget* hud)
{
    _badge = add_panel(hud, QStringLiteral("PurpleAmmoBadge"), 18, BADGE_WIDTH, BADGE_HEIGHT);
    auto* row = new QHBoxLayout(_badge);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    // This stretch and the one at the end share the spare width, which keeps the icon and the text
    // together in the middle.
    row->addStretch();
    QLabel* icon = add_label(_badge, QStringLiteral("Icon"), 22, QStringLiteral("white"));
    icon->setText(QStringLiteral("🔮"));
    row->addWidget(icon);
    _badge_label = add_label(_badge, QStringLiteral("CountLabel"), 13, QStringLiteral("rgb(255, 214, 246)"));
    _badge_label->setText(badge_text(0));
    row->addWidget(_badge_label);
    row->addStretch();
}

void PurpleAmmoUi::build_banner(QWidget* hud)
{
    _banner = add_panel(hud, QStringLiteral("PurplePickupBanner"), 14, BANNER_WIDTH, BANNER_HEIGHT);
    auto* column = new QVBoxLayout(_banner);
    column->setContentsMargins(16, 6, 16, 6);
    column->setSpacing(2);
    _banner_title = add_label(_banner, QStringLiteral("Title"), 16, QStringLiteral("rgb(240, 150, 255)"));
    _banner_sub = add_label(_banner, QStringLiteral("Subtitle"), 12, QStringLiteral("rgb(222, 206, 250)"));
    column->addWidget(_banner_title);
    column->addWidget(_banner_sub);
}

// Works from the HUD's current size. In a 1280 x 720 HUD the badge goes to x = 1280 - 30 - 200 =
// 1050, y = 720 - 165 - 55 = 500, and the banner to x = (1280 - 420) / 2 = 430, y = 75.
void PurpleAmmoUi::place()
{
    if (!_hud) {
        return;
    }
    const QSize size = _hud->size();
    if (_badge) {
        _badge->move(size.width() - BADGE_RIGHT_MARGIN - BADGE_WIDTH, size.height() - BADGE_BOTTOM_MARGIN - BADGE_HEIGHT);
        _badge->raise();
    }
    if (_banner) {
        _banner->move((size.width() - BANNER_WIDTH) / 2, BANNER_TOP_MARGIN);
        _banner->raise();
    }
}

bool PurpleAmmoUi::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the resize event after the size has changed, so place() already reads the new one.
    // The event is not consumed and still reaches the HUD.
    if (watched == _hud && event->type() == QEvent::Resize) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

void PurpleAmmoUi::show_count(int count)
{
    // Stored before anything else because the callback at the end of the shrink reads it, not the
    // argument of the call that started the shrink.
    _count = count;
    if (!_badge) {
        return;
    }
    if (_badge_tween) {
        _badge_tween->kill();
    }
    TransformEffect* effect = TransformEffect::of(_badge);
    SceneTree* tree = SceneTree::get();
    if (count > 0) {
        _badge_label->setText(badge_text(count));
        _badge->show();
        _badge->raise();
        if (!tree) {
            effect->set_scale(QPointF(1.0, 1.0));
            return;
        }
        // Each call with a positive count restarts the pop from 1.15, even when the previous pop
        // or a shrink was still under way.
        effect->set_scale(QPointF(BADGE_POP_SCALE, BADGE_POP_SCALE));
        _badge_tween = tree->create_tween(_badge);
        _badge_tween->tween_property(effect, "scale", QPointF(1.0, 1.0), BADGE_POP_SECONDS)
            .set_trans(Tween::Trans::Back)
            .set_ease(Tween::Ease::Out);
        return;
    }
    if (!tree) {
        _badge->hide();
        effect->set_scale(QPointF(1.0, 1.0));
        return;
    }
    // The label is left alone here, so the badge shrinks with the last positive count on it and
    // never shows 0x.
    _badge_tween = tree->create_tween(_badge);
    _badge_tween->tween_property(effect, "scale", QPointF(BADGE_SHRINK_SCALE, BADGE_SHRINK_SCALE), BADGE_SHRINK_SECONDS)
        .set_trans(Tween::Trans::Quad)
        .set_ease(Tween::Ease::In);
    // A pickup during the shrink has killed this tween already; the check keeps a badge that
    // still has snowballs to show even if the two land in the same frame.
    _badge_tween->tween_callback([this, effect] {
        if (_count <= 0) {
            _badge->hide();
        }
        // The scale goes back to full size whether or not the badge was hidden, so it is not left
        // at 0.1.
        effect->set_scale(QPointF(1.0, 1.0));
    });
}

void PurpleAmmoUi::show_banner(const QString& title, const QString& subtitle)
{
    if (!_banner) {
        return;
    }
    _banner_title->setText(title);
    _banner_sub->setText(subtitle);
    if (_banner_tween) {
        _banner_tween->kill();
    }
    TransformEffect* effect = TransformEffect::of(_banner);
    // Both start values are set before show(), so the banner does not appear for a moment at full
    // size. They also discard whatever a killed tween had reached.
    effect->set_opacity(0.0);
    effect->set_scale(QPointF(BANNER_START_SCALE, BANNER_START_SCALE));
    _banner->show();
    _banner->raise();
    SceneTree* tree = SceneTree::get();
    if (!tree) {
        effect->set_opacity(1.0);
        effect->set_scale(QPointF(1.0, 1.0));
        return;
    }
    _banner_tween = tree->create_tween(_banner);
    _banner_tween->tween_property(effect, "opacity", 1.0, BANNER_FADE_IN_SECONDS);
    // Fade-in and growth run side by side, so the longer one, 0.25 s, sets the length of this
    // step. With the rest and the fade-out the banner is up for about 0.25 + 2.6 + 0.35 = 3.2 s.
    _banner_tween->parallel();
    _banner_tween->tween_property(effect, "scale", QPointF(1.0, 1.0), BANNER_GROW_SECONDS)
        .set_trans(Tween::Trans::Back)
        .set_ease(Tween::Ease::Out);
    _banner_tween->tween_interval(BANNER_REST_SECONDS);
    _banner_tween->tween_property(effect, "opacity", 0.0, BANNER_FADE_OUT_SECONDS);
    _banner_tween->tween_callback([this] { _banner->hide(); });
}
