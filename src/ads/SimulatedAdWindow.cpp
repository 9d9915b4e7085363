/*
 * Shows a simulated rewarded ad and reports once whether the reward was earned. The constructor
 * builds the card, attaches the window to its layer and then starts the timers and two tweens,
 * which drive the countdown, the completion message and the closing. The timers and the cancel
 * button meet in close_with, and the flags _completed and _closed decide which of them still has
 * an effect.
 */
#include "ads/SimulatedAdWindow.h"

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {

// The bar counts in thousandths so that it moves smoothly; progress() divides by the same
// constant, so a bar value of 500 reads as 0.5.
constexpr int PROGRESS_STEPS = 1000;
constexpr double POP_IN_SECONDS = 0.3;
constexpr double POP_IN_FROM_SCALE = 0.92;
const QColor BACKDROP_COLOR(0, 0, 0, 170);

const QString TITLE = QStringLiteral("🎬 Google AdMob - Ödüllü Reklam (Test)");
const QString PLAYING = QStringLiteral("Video reklam oynatılıyor...\nÖdül için lütfen reklamı tamamlayın.");
const QString COMPLETED = QStringLiteral("🎉 Reklam tamamlandı!\nÖdül bakiyenize ekleniyor...");
const QString CANCEL = QStringLiteral("Reklamı Kapat (İptal)");

QString remaining_text(int seconds)
{
    return QStringLiteral("Kalan süre: %1 sn").arg(seconds);
}

}  // namespace

// build() has to come before start_clock(), because the timers and tweens use the labels, the bar
// and the card it creates.
SimulatedAdWindow::SimulatedAdWindow(SceneTree& tree, Finished on_finished)
    : _tree(tree), _on_finished(std::move(on_finished))
{
    setObjectName(QStringLiteral("SimulatedAdWindow"));
    setAttribute(Qt::WA_NoMousePropagation);
    build();
    _tree.add_to_layer(this, LAYER_ORDER, SceneTree::LayerFit::FillWindow);
    start_clock();
}

SimulatedAdWindow::~SimulatedAdWindow() = default;

void SimulatedAdWindow::build()
{
    // Every widget made here has the window or the card as its Qt parent and is deleted with it,
    // so the member pointers own nothing.
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("AdCard"));
    card->setMinimumSize(CARD_MIN_WIDTH, CARD_MIN_HEIGHT);
    // The # selectors match the object names set in this method, so a renamed widget loses its
    // style. start_clock() also finds the card by the name "AdCard".
    card->setStyleSheet(QStringLiteral(
        "#AdCard { background-color: #1e2430; border: 2px solid #3c4658; border-radius: 14px; }"
        "QLabel { color: #f0f3f8; background: transparent; }"
        "#AdTitle { font-size: 18px; font-weight: bold; }"
        "#AdMessage { font-size: 15px; }"
        "#AdCountdown { font-size: 14px; color: #c6cedb; }"
        "QProgressBar { border: 1px solid #3c4658; border-radius: 6px; background: #10141b; min-height: 14px; }"
        "QProgressBar::chunk { background-color: #f5b942; border-radius: 5px; }"
        "QPushButton { color: #ffffff; background-color: #b23b3b; border-radius: 8px; padding: 8px 18px; }"));

    auto* title = new QLabel(TITLE, card);
    title->setObjectName(QStringLiteral("AdTitle"));
    title->setAlignment(Qt::AlignCenter);

    _message = new QLabel(PLAYING, card);
    _message->setObjectName(QStringLiteral("AdMessage"));
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);

    _progress = new QProgressBar(card);
    _progress->setObjectName(QStringLiteral("AdProgress"));
    _progress->setRange(0, PROGRESS_STEPS);
    _progress->setValue(0);
    _progress->setTextVisible(false);

    // The 3 stands for PROGRESS_SECONDS; the timers at 1 s and 2 s then show 2 and 1. A different
    // ad length means changing all of these together.
    _countdown = new QLabel(remaining_text(3), card);
    _countdown->setObjectName(QStringLiteral("AdCountdown"));
    _countdown->setAlignment(Qt::AlignCenter);

    _cancel_button = new QPushButton(CANCEL, card);
    _cancel_button->setObjectName(QStringLiteral("AdCancelButton"));
    connect(_cancel_button, &QPushButton::clicked, this, &SimulatedAdWindow::cancel);

    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(28, 24, 28, 24);
    card_layout->setSpacing(14);
    card_layout->addWidget(title);
    card_layout->addWidget(_message);
    card_layout->addWidget(_progress);
    card_layout->addWidget(_countdown);
    card_layout->addWidget(_cancel_button, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(card, 0, Qt::AlignCenter);
}

void SimulatedAdWindow::start_clock()
{
    constexpr auto ALWAYS = ProcessMode::Always;
    // Every step sits on its own timer counted from the opening, so the times do not drift with
    // the frame length; a closed window ignores the ones still pending.
    _tree.create_timer(1.0, this, [this] { show_remaining(2); }, ALWAYS);
    _tree.create_timer(2.0, this, [this] { show_remaining(1); }, ALWAYS);
    _tree.create_timer(PROGRESS_SECONDS, this, [this] { show_completed(); }, ALWAYS);
    // Completion comes 0.4 s earlier, at 3.0 s, and from then on cancel() does nothing, so this
    // timer is what closes a completed ad.
    _tree.create_timer(CLOSE_SECONDS, this, [this] { close_with(true); }, ALWAYS);

    Tween* progress = _tree.create_tween(this, ALWAYS);
    progress->tween_method([this](const QVariant& value) {
        // The tween is linear, so 1.5 s gives 0.5 and a bar value of 500; rounding keeps a value
        // just below a step from being cut down to the previous one.
        _progress->setValue(int(std::lround(value.toDouble() * PROGRESS_STEPS)));
    }, 0.0, 1.0, PROGRESS_SECONDS).set_trans(Tween::Trans::Linear);

    // The pop-in every window of the game opens with.
    QWidget* card = findChild<QFrame*>(QStringLiteral("AdCard"));
    Tween* pop_in = _tree.create_tween(this, ALWAYS);
    // The card grows from 92% to full size; Back easing with Out carries it slightly past 100%
    // before it settles.
    pop_in->tween_property(TransformEffect::of(card), "scale", QPointF(1, 1), POP_IN_SECONDS)
        .from(QPointF(POP_IN_FROM_SCALE, POP_IN_FROM_SCALE))
        .set_trans(Tween::Trans::Back)
        .set_ease(Tween::Ease::Out);
}

QString SimulatedAdWindow::message_text() const
{
    return _message->text();
}

QString SimulatedAdWindow::countdown_text() const
{
    return _countdown->text();
}

double SimulatedAdWindow::progress() const
{
    return double(_progress->value()) / PROGRESS_STEPS;
}

// A timer can still fire between closing and the actual freeing of the window, hence the check on
// _closed; the check on _completed keeps a late step from changing the text after the ad has
// finished.
void SimulatedAdWindow::show_remaining(int seconds)
{
    if (!_closed && !_completed) {
        _countdown->setText(remaining_text(seconds));
    }
}

void SimulatedAdWindow::show_completed()
{
    if (_closed) {
        return;
    }
    _completed = true;
    // Fills the bar directly, so a completed ad reads as 1.0 even if the tween has not delivered
    // its last value yet.
    _progress->setValue(PROGRESS_STEPS);
    _message->setText(COMPLETED);
    _message->setStyleSheet(QStringLiteral("color: #5fd068;"));
    _cancel_button->hide();
}

void SimulatedAdWindow::cancel()
{
    if (!_completed) {
        close_with(false);
    }
}

// The single exit for both outcomes: the first call wins and later ones return at the check.
// _closed is set before the callback runs, so a callback that calls cancel() cannot get a second
// answer.
void SimulatedAdWindow::close_with(bool granted)
{
    if (_closed) {
        return;
    }
    _closed = true;
    hide();
    // Freed at the end of a frame, never from inside the click or timer that closes it.
    _tree.queue_free(this);
    // The callback is moved out of the member before it is called, so whatever it captured is
    // released when this block ends. An empty callback is skipped. The window itself still exists
    // during the call, as it is only queued for freeing.
    if (Finished done = std::exchange(_on_finished, {})) {
        done(granted);
    }
}

void SimulatedAdWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black at alpha 170 of 255 covers about two thirds of the brightness underneath; the card is
    // a child widget and is painted on top.
    painter.fillRect(rect(), BACKDROP_COLOR);
}

// The backdrop keeps every press from reaching the screen underneath.
void SimulatedAdWindow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void SimulatedAdWindow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void SimulatedAdWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void SimulatedAdWindow::wheelEvent(QWheelEvent* event)
{
    event->accept();
}
