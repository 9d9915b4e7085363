#include "arena/StartCountdownOverlay.h"

#include "audio/AudioManager.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "ui/LocaleManager.h"

#include <QEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

const QColor StartCountdownOverlay::SUBTITLE_COLOR = QColor::fromRgbF(0.72f, 0.9f, 1.0f);
const QColor StartCountdownOverlay::COUNT_COLOR = QColor::fromRgbF(1.0f, 0.9f, 0.25f);
const QColor StartCountdownOverlay::START_WORD_COLOR = QColor::fromRgbF(0.25f, 1.0f, 0.45f);
const QColor StartCountdownOverlay::SHADOW_COLOR = QColor::fromRgbF(0.02f, 0.06f, 0.12f, 0.85f);

namespace {

// A server value this large is nonsense; the count never shows more digits than this.
constexpr double MAX_SHOWN_SECONDS = 99999.0;

QString label_style(const QColor& color, int font_px)
{
    return QStringLiteral("QLabel { color: %1; font-size: %2px; font-weight: 900; background: transparent; }")
        .arg(color.name(QColor::HexArgb))
        .arg(font_px);
}

QLabel* make_label(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

// Qt labels draw no text shadow, and the pop needs the box's one graphics effect, so the shadow
// is a second label stacked under the text and shifted by its margins.
QWidget* make_shadowed_line(QWidget* parent, int shadow_px, QLabel** text, QLabel** shadow)
{
    auto* box = new QWidget(parent);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    auto* stack = new QStackedLayout(box);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    *shadow = make_label(box);
    (*shadow)->setContentsMargins(shadow_px, shadow_px, 0, 0);
    *text = make_label(box);
    (*text)->setContentsMargins(0, 0, shadow_px, shadow_px);
    stack->addWidget(*shadow);
    stack->addWidget(*text);
    // In StackAll mode the current widget is the one raised on top.
    stack->setCurrentWidget(*text);
    return box;
}

QString current_lang()
{
    const LocaleManager* locale = LocaleManager::get();
    return locale ? locale->current_lang() : QString();
}

}  // namespace

StartCountdownOverlay::StartCountdownOverlay(QWidget* hud, ClickSound click_sound)
    : QWidget(hud), _click_sound(std::move(click_sound))
{
    setObjectName(QStringLiteral("StartCountdownOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(COLUMN_SPACING);
    column->addStretch(1);

    QLabel* subtitle_shadow = nullptr;
    _subtitle_box = make_shadowed_line(this, SUBTITLE_SHADOW_PX, &_subtitle_label, &subtitle_shadow);
    const QString subtitle = subtitle_text(current_lang());
    _subtitle_label->setText(subtitle);
    _subtitle_label->setStyleSheet(label_style(SUBTITLE_COLOR, SUBTITLE_FONT_PX));
    subtitle_shadow->setText(subtitle);
    subtitle_shadow->setStyleSheet(label_style(SHADOW_COLOR, SUBTITLE_FONT_PX));
    column->addWidget(_subtitle_box);

    _count_box = make_shadowed_line(this, COUNT_SHADOW_PX, &_count_label, &_count_shadow);
    _count_shadow->setStyleSheet(label_style(SHADOW_COLOR, COUNT_FONT_PX));
    set_count(QStringLiteral("5"), COUNT_COLOR);
    column->addWidget(_count_box);
    column->addStretch(1);

    if (hud) {
        setGeometry(hud->rect());
        hud->installEventFilter(this);
    }
    hide();
    raise();
}

QString StartCountdownOverlay::subtitle_text(const QString& lang)
{
    const QString snowflake = QStringLiteral("\u2744\uFE0F");
    if (lang == QLatin1String("tr")) {
        return snowflake + QStringLiteral(" MAÇ BAŞLIYOR... HAZIRLAN! ") + snowflake;
    }
    return snowflake + QStringLiteral(" MATCH STARTING... GET READY! ") + snowflake;
}

QString StartCountdownOverlay::start_word(const QString& lang)
{
    return lang == QLatin1String("tr") ? QStringLiteral("HÜCUM!") : QStringLiteral("FIGHT!");
}

void StartCountdownOverlay::update_state(double server_countdown)
{
    const double c = std::isnan(server_countdown) ? 0.0 : server_countdown;
    if (c > SHOW_THRESHOLD) {
        // A new countdown may begin while the last start word still fades.
        if (_state == State::Fading) {
            stop_fade();
        }
        _state = State::Counting;
        raise();
        show();
        const int n = int(std::min(std::ceil(c), MAX_SHOWN_SECONDS));
        if (n != _prev_countdown_int) {
            show_count(n);
        }
    } else if (_prev_countdown_int > 0) {
        show_start_word();
    } else if (c <= 0.0 && _state != State::Fading) {
        // The start word's fade runs to its end; the ticks after it carry 0 as well.
        _state = State::Hidden;
        hide();
    }
}

void StartCountdownOverlay::show_count(int seconds)
{
    _prev_countdown_int = seconds;
    set_count(QString::number(seconds), COUNT_COLOR);
    play_click(COUNT_CLICK_DB);
    pop_count();
}

void StartCountdownOverlay::show_start_word()
{
    _prev_countdown_int = 0;
    // The language of the moment: a switch during the countdown shows here.
    set_count(start_word(current_lang()), START_WORD_COLOR);
    play_click(START_CLICK_DB);
    start_fade();
}

void StartCountdownOverlay::set_count(const QString& text, const QColor& color)
{
    _count_label->setText(text);
    _count_label->setStyleSheet(label_style(color, COUNT_FONT_PX));
    _count_shadow->setText(text);
}

void StartCountdownOverlay::pop_count()
{
    TransformEffect* effect = TransformEffect::of(_count_box);
    effect->reset_pivot_offset();  // the box's centre, whatever its size
    effect->set_scale(QPointF(POP_SCALE, POP_SCALE));
    if (_pop_tween) {
        _pop_tween->kill();
    }
    SceneTree* tree = SceneTree::get();
    if (!tree) {
        effect->set_scale(QPointF(1.0, 1.0));
        return;
    }
    _pop_tween = tree->create_tween(this);
    _pop_tween->tween_property(effect, "scale", QPointF(1.0, 1.0), POP_SECONDS)
        .set_trans(Tween::Trans::Back)
        .set_ease(Tween::Ease::Out);
}

void StartCountdownOverlay::start_fade()
{
    stop_fade();
    _state = State::Fading;
    SceneTree* tree = SceneTree::get();
    if (!tree) {
        _state = State::Hidden;
        hide();
        return;
    }
    _fade_tween = tree->create_tween(this);
    _fade_tween->tween_method([this](const QVariant& opacity) { set_fade_opacity(opacity.toDouble()); }, 1.0, 0.0,
                              FADE_SECONDS);
    _fade_tween->tween_callback([this] {
        _state = State::Hidden;
        hide();
        // Ready for the next countdown.
        set_fade_opacity(1.0);
    });
}

// The two lines fade, each as a whole with its shadow, rather than the overlay: an effect on
// the overlay would draw a window's worth of mostly empty pixels into a picture every frame.
void StartCountdownOverlay::set_fade_opacity(double opacity)
{
    for (QWidget* line : {_subtitle_box, _count_box}) {
        TransformEffect::of(line)->set_opacity(opacity);
    }
}

void StartCountdownOverlay::stop_fade()
{
    if (_fade_tween) {
        _fade_tween->kill();
    }
    _fade_tween = nullptr;
    set_fade_opacity(1.0);
}

void StartCountdownOverlay::play_click(double volume_offset_db) const
{
    if (_click_sound) {
        _click_sound(volume_offset_db);
    } else if (AudioManager* audio = AudioManager::get()) {
        audio->play_click(volume_offset_db);
    }
}

bool StartCountdownOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}
