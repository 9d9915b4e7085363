/*
 * Shows queued records on a single reusable card that is driven by a small state machine.
 * enqueue() appends a record and starts the card only from Idle; show_next() takes the oldest
 * record, fills the card and tweens it in, and the end of that tween leads to dismiss_toast(). The
 * exit tween then goes to Idle when the queue is empty, or to Gap and a timer that calls
 * show_next() again. Presses, the close button and the countdown all meet in dismiss_toast(),
 * where the Counting state admits the first of them. The tweens move the card through its top,
 * bottom and progress properties.
 */
#include "notifications/NotificationToast.h"

#include "audio/AudioManager.h"
#include "engine/SceneTimer.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "notifications/NotificationRecord.h"
#include "ui/ElidedLabel.h"
#include "ui/LocaleManager.h"

#include <QColor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct CategoryStyle {
    const char* category;
    const char* caption_tr;
    const char* caption_en;
    const char* button_tr;
    const char* button_en;
    QColor caption_colour;
    QColor border_colour;
};

// The casts are there because fromRgbF takes floats; channels run from 0.0 to 1.0. For example
// (0.38, 1.0, 0.72) is written as "#61ffb8" once name() turns it into text for the style sheet.
QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

// The last row is the style of "room_created" and of every category not listed.
const CategoryStyle& style_of(const QString& category)
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const CategoryStyle STYLES[] = {
        {"new_map", "KELVORA • YENİ HARİTA EKLENDİ", "KELVORA • NEW MAP ADDED", "HARİTAYI AÇ", "EXPLORE MAP",
         rgb(0.38, 1.0, 0.72), rgb(0.32, 0.96, 0.68)},
        {"reward", "KELVORA • REKLAM ÖDÜLÜ", "KELVORA • AD REWARD", "TAMAM", "OK", rgb(1.0, 0.85, 0.25),
         rgb(1.0, 0.82, 0.25)},
        {"quick_play_invite", "KELVORA • OYUN DAVETİ", "KELVORA • MATCH INVITE", "KATIL", "JOIN",
         rgb(1.0, 0.82, 0.25), rgb(1.0, 0.75, 0.2)},
        {"room_created", "KELVORA • YENİ OYUN ÇAĞRISI", "KELVORA • NEW GAME ALERT", "HEMEN KATIL", "JOIN NOW",
         rgb(0.35, 0.92, 1.0), rgb(0.28, 0.88, 1.0)},
    };
    for (const CategoryStyle& style : STYLES) {
        if (category == QLatin1String(style.category)) {
            return style;
        }
    }
    // The index is tied to the row order: a row added after "room_created" would become the
    // fallback unless this index moves too. An unlisted category such as "gift" matches none of
    // the four rows and ends here.
    return STYLES[3];
}

// Without a LocaleManager the answer is Turkish.
bool is_turkish()
{
    const LocaleManager* locale = LocaleManager::get();
    return locale == nullptr || locale->current_lang() == QLatin1String("tr");
}

QLabel* plain_label(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Server texts are shown as they are: never read as markup.
    label->setTextFormat(Qt::PlainText);
    // Presses on the text fall through to the card, whose mousePressEvent() runs the action.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

NotificationToast::NotificationToast(const QPixmap& logo, Action on_action, QWidget* parent)
    : QFrame(parent), _on_action(std::move(on_action))
{
    setObjectName(QStringLiteral("NotificationToast"));
    // build() comes before the language connection because apply_language() works on the widgets
    // it creates.
    build(logo);
    hide();
    if (LocaleManager* locale = LocaleManager::get()) {
        connect(locale, &LocaleManager::language_changed, this, [this] { apply_language(); });
    }
}

void NotificationToast::build(const QPixmap& logo)
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 12);
    row->setSpacing(12);

    _logo = new QLabel(this);
    _logo->setObjectName(QStringLiteral("Logo"));
    _logo->setFixedSize(72, 72);
    _logo->setAlignment(Qt::AlignCenter);
    _logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!logo.isNull()) {
        // The 64 px picture leaves a margin inside the 72 px box; the aspect ratio is kept, so a
        // 200 x 100 logo becomes 64 x 32.
        _logo->setPixmap(logo.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    row->addWidget(_logo);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    _caption = plain_label(this);
    _caption->setObjectName(QStringLiteral("Caption"));
    _title = new ElidedLabel(this);
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    _title->setObjectName(QStringLiteral("Title"));
    _message = plain_label(this);
    _message->setObjectName(QStringLiteral("Message"));
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Caps the message at two line heights plus 2 px, so that a long text cannot stretch the card.
    _message->setMaximumHeight(QFontMetrics(_message->font()).lineSpacing() * 2 + 2);
    texts->addWidget(_caption);
    texts->addWidget(_title);
    texts->addWidget(_message, 1);
    row->addLayout(texts, 1);

    _action_button = new QPushButton(this);
    _action_button->setObjectName(QStringLiteral("ActionButton"));
    _action_button->setFixedSize(128, 42);
    row->addWidget(_action_button, 0, Qt::AlignVCenter);
    _close_button = new QPushButton(QStringLiteral("✕"), this);
    _close_button->setObjectName(QStringLiteral("CloseButton"));
    _close_button->setFixedSize(32, 32);
    row->addWidget(_close_button, 0, Qt::AlignTop);

    // The bar is in no layout: place() positions it by hand along the bottom edge.
    _progress = new QProgressBar(this);
    _progress->setObjectName(QStringLiteral("Progress"));
    _progress->setRange(0, 100);
    _progress->setTextVisible(false);
    _progress->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(_action_button, &QPushButton::clicked, this, [this] { press(); });
    connect(_close_button, &QPushButton::clicked, this, [this] { dismiss_toast(); });
    // Must stay after the bar is created, because set_top() calls place(), which uses _progress.
    set_top(HIDDEN_TOP);
}

void NotificationToast::enqueue(const JsonValue& notif)
{
    // The toast on screen has already left the queue, so it does not count: one showing and 50
    // waiting is the fullest state, and a further record is dropped without notice.
    if (_toast_queue.size() >= MAX_QUEUE) {
        return;
    }
    _toast_queue.append(notif);
    // Only an idle card starts the next toast; the other states reach it on their own.
    if (_state == State::Idle) {
        show_next();
    }
}

// Runs from enqueue() when idle and from the gap timer. The start values for opacity, edges and
// progress are set before show(), so the card does not flash at its previous position or with an
// old countdown.
void NotificationToast::show_next()
{
    _next_timer.clear();
    if (_toast_queue.isEmpty()) {
        _state = State::Idle;
        return;
    }
    _state = State::Counting;
    // Taken out of the queue here but kept as the active record until the next toast, so press()
    // and a language change can still read it.
    _active_toast_data = _toast_queue.takeFirst();
    apply_content();
    if (AudioManager* audio = AudioManager::get()) {
        audio->play_notification_chime();
    }
    if (_show_tween) {
        _show_tween->kill();
    }
    TransformEffect::of(this)->set_opacity(0.0);
    set_top(HIDDEN_TOP);
    set_bottom(HIDDEN_BOTTOM);
    set_progress(100);
    show();

    // The parallel parts end at different times: the fade after 0.25 s, the slide after 0.38 s,
    // the bar after 0.3 + 6.5 = 6.8 s. The tween finishes with the longest one, so the bar's
    // length decides how long the toast stays.
    Tween* tween = SceneTree::get()->create_tween(this, ProcessMode::Always);
    tween->set_parallel(true);
    tween->tween_property(TransformEffect::of(this), "opacity", 1.0, FADE_IN_SECONDS);
    // "top", "bottom" and "progress" are the card's Q_PROPERTY names, so a renamed property needs
    // the same change here. Both edges share duration and curve, which keeps the height at 114 px
    // during the slide.
    tween->tween_property(this, "top", SHOWN_TOP, SLIDE_IN_SECONDS).set_trans(Tween::Trans::Back).set_ease(Tween::Ease::Out);
    tween->tween_property(this, "bottom", SHOWN_BOTTOM, SLIDE_IN_SECONDS)
        .set_trans(Tween::Trans::Back)
        .set_ease(Tween::Ease::Out);
    tween->tween_property(this, "progress", 0, PROGRESS_SECONDS).set_delay(PROGRESS_DELAY);
    connect(tween, &Tween::finished, this, [this] { dismiss_toast(); });
    _show_tween = tween;
}

void NotificationToast::dismiss_toast()
{
    // Leaving or waiting for the next toast already: a second dismissal changes nothing, so no
    // second "show next" timer can start.
    if (_state != State::Counting) {
        return;
    }
    // The entering tween drives the same opacity and edges as the exit, so it has to stop before
    // the exit starts.
    if (_show_tween) {
        _show_tween->kill();
    }
    _state = State::Leaving;
    Tween* tween = SceneTree::get()->create_tween(this, ProcessMode::Always);
    tween->set_parallel(true);
    tween->tween_property(TransformEffect::of(this), "opacity", 0.0, FADE_OUT_SECONDS);
    tween->tween_property(this, "top", HIDDEN_TOP, SLIDE_OUT_SECONDS).set_trans(Tween::Trans::Cubic).set_ease(Tween::Ease::In);
    tween->tween_property(this, "bottom", HIDDEN_BOTTOM, SLIDE_OUT_SECONDS)
        .set_trans(Tween::Trans::Cubic)
        .set_ease(Tween::Ease::In);
    // The queue is read when the exit ends, not when it starts: a record that arrives while the
    // card slides away is only appended by enqueue() and is picked up here.
    connect(tween, &Tween::finished, this, [this] {
        hide();
        if (_toast_queue.isEmpty()) {
            _state = State::Idle;
            return;
        }
        // The card is hidden during the gap, yet is_toast_showing() stays true, and enqueue()
        // leaves the start of the next toast to the timer.
        _state = State::Gap;
        _next_timer = SceneTree::get()->create_timer(NEXT_TOAST_GAP, this, [this] { show_next(); }, ProcessMode::Always);
    });
    _hide_tween = tween;
}

void NotificationToast::press()
{
    // A press during the exit finds the toast already leaving: its action ran with the first press.
    if (_state != State::Counting) {
        return;
    }
    // The action works on its own copy, so a later toast that replaces the active record cannot
    // change it underneath. Dismissing first moves the state to Leaving, so a press made from
    // within the action is ignored.
    const JsonValue record = _active_toast_data;
    dismiss_toast();
    if (_on_action) {
        _on_action(record);
    }
}

// A left press anywhere on the card outside its two buttons counts as the action button; other
// mouse buttons get the default handling.
void NotificationToast::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        press();
        return;
    }
    QFrame::mousePressEvent(event);
}

// A hidden card needs no update, since show_next() applies the content in the language of that
// moment.
void NotificationToast::apply_language()
{
    if (isVisible()) {
        apply_content();
    }
}

void NotificationToast::apply_content()
{
    const bool tr = is_turkish();
    const CategoryStyle& style = style_of(NotificationRecord::text(_active_toast_data, "category"));
    _caption->setText(QString::fromUtf8(tr ? style.caption_tr : style.caption_en));
    _action_button->setText(QString::fromUtf8(tr ? style.button_tr : style.button_en));
    const QString title = NotificationRecord::text(_active_toast_data, tr ? "titleTr" : "titleEn");
    // The card is reused, so the previous title's tooltip is cleared before the new title is set.
    _title->setToolTip(QString());
    _title->set_full_text(title);
    _message->setText(NotificationRecord::text(_active_toast_data, tr ? "messageTr" : "messageEn"));

    const QString accent = style.caption_colour.name();
    const QString border = style.border_colour.name();
    // The selectors match the object names given in build(). %1 is the caption colour; %2 is the
    // border colour and fills both places, the card's frame and the progress bar.
    setStyleSheet(QStringLiteral(
        "#NotificationToast { background: #0b1d3a; border: 2px solid %2; border-radius: 18px; }"
        "#Logo { background: #10284d; border: 1px solid #2a4f80; border-radius: 12px; }"
        "#Caption { color: %1; font-size: 11px; font-weight: bold; }"
        "#Title { color: white; font-size: 16px; font-weight: bold; }"
        "#Message { color: #c9dcf5; font-size: 13px; }"
        "#ActionButton { background: #ffd23f; color: #1a1a1a; border: none; border-radius: 10px; font-weight: bold; }"
        "#CloseButton { background: #1c3558; color: white; border: 1px solid #3b5f8f; border-radius: 16px; }"
        "#Progress { background: transparent; border: none; }"
        "#Progress::chunk { background: %2; border-radius: 2px; }")
                      .arg(accent, border));
}

// Turns the two edges into a geometry. In a 1280 px wide parent x is (1280 - 590) / 2 = 345, and
// edges 16 and 130 give a height of 114.
void NotificationToast::place()
{
    const QWidget* host = parentWidget();
    const int width = host != nullptr ? host->width() : SceneTree::WINDOW_WIDTH;
    // The edges are set one after the other, so the difference can be negative for a moment: top
    // 16 with bottom -26 gives -42, which is raised to 1.
    setGeometry((width - CARD_WIDTH) / 2, _top, CARD_WIDTH, qMax(1, _bottom - _top));
    // Follows setGeometry() because height() must be the new one: 114 puts the bar at y = 108.
    _progress->setGeometry(16, height() - 6, CARD_WIDTH - 32, 4);
}

void NotificationToast::set_top(int top)
{
    _top = top;
    place();
}

void NotificationToast::set_bottom(int bottom)
{
    _bottom = bottom;
    place();
}

int NotificationToast::progress() const
{
    return _progress->value();
}

void NotificationToast::set_progress(int value)
{
    _progress->setValue(value);
}
