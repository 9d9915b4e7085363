/*
 * Covers its parent with a dark layer and a centred card that has a busy and a failure form. The
 * constructor builds both forms from the same labels and one button and leaves the window hidden;
 * show_form() then switches texts, colours, button and focus, and may be called again while the
 * window is up. Mouse, wheel and key events that reach the layer are accepted here, so they go no
 * further.
 */
#include "signin/AuthLoadingModal.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QColor BACKDROP_COLOR(0, 0, 0, 184);  // black at 72 %
const QString BUSY_GLYPH = QStringLiteral("❄\uFE0F");
const QString FAILURE_GLYPH = QStringLiteral("❌");
constexpr int SPACING = 14;

// HexArgb puts the alpha first: the failure title's colour becomes "color: #ffff5959;".
QString color_rule(const QColor& color)
{
    return QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
}

}  // namespace

AuthLoadingModal::AuthLoadingModal(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AuthLoadingModal"));
    setAttribute(Qt::WA_NoMousePropagation);
    // Lets the layer itself hold the keyboard focus, which the busy form needs because it has no
    // button to focus.
    setFocusPolicy(Qt::StrongFocus);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("LoadingCard"));
    card->setMinimumSize(CARD_MIN_WIDTH, CARD_MIN_HEIGHT);
    card->setStyleSheet(QStringLiteral(
        "#LoadingCard { background-color: rgb(14, 34, 62); border: 2px solid rgba(140, 210, 255, 160);"
        " border-radius: 18px; }"
        "QLabel { background: transparent; font-family: \"DejaVu Sans\"; }"
        "#LoadingCloseButton { color: white; background-color: rgb(56, 140, 230); border-radius: 12px;"
        " font-size: 15px; font-weight: bold; }"));

    _spinner = new QLabel(card);
    _spinner->setObjectName(QStringLiteral("LoadingSpinner"));
    _title = new QLabel(card);
    _title->setObjectName(QStringLiteral("LoadingTitle"));
    _message = new QLabel(card);
    _message->setObjectName(QStringLiteral("LoadingMessage"));
    _message->setWordWrap(true);
    for (QLabel* label : {_spinner, _title, _message}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);  // server messages show as written
    }
    QFont spinner_font = _spinner->font();
    spinner_font.setPixelSize(34);
    _spinner->setFont(spinner_font);
    QFont title_font = _title->font();
    title_font.setPixelSize(19);
    title_font.setBold(true);
    _title->setFont(title_font);
    QFont message_font = _message->font();
    message_font.setPixelSize(14);
    _message->setFont(message_font);

    _close = new QPushButton(QStringLiteral("Tamam"), card);
    _close->setObjectName(QStringLiteral("LoadingCloseButton"));
    _close->setFixedSize(CLOSE_WIDTH, CLOSE_HEIGHT);
    // The button only reports the press. Hiding the window is left to the owner that listens to
    // close_pressed().
    connect(_close, &QPushButton::clicked, this, &AuthLoadingModal::close_pressed);

    auto* column = new QVBoxLayout(card);
    column->setSpacing(SPACING);
    column->setContentsMargins(24, 22, 24, 22);
    column->addWidget(_spinner);
    column->addWidget(_title);
    column->addWidget(_message);
    column->addWidget(_close, 0, Qt::AlignHCenter);

    auto* centre = new QVBoxLayout(this);
    centre->addWidget(card, 0, Qt::AlignCenter);
    hide();
}

void AuthLoadingModal::show_form(const QString& title, const QString& message, bool is_error)
{
    _spinner->setText(is_error ? FAILURE_GLYPH : BUSY_GLYPH);
    _title->setText(title);
    // Cuts before display, so a very long text cannot blow up the word-wrapped card.
    _message->setText(message.left(MAX_MESSAGE_CHARS));
    _title->setStyleSheet(color_rule(is_error ? FAILURE_TITLE_COLOR : BUSY_TITLE_COLOR));
    _message->setStyleSheet(color_rule(is_error ? FAILURE_MESSAGE_COLOR : BUSY_MESSAGE_COLOR));
    // The busy form has no button, so the player cannot close it; the owner has to replace or hide
    // it.
    _close->setVisible(is_error);
    show();
    raise();
    // Keys go to the window while it is up, so Enter in a field behind it starts nothing.
    if (is_error) {
        _close->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

// Paints the backdrop by hand; the card is a child widget and is drawn on top of it.
void AuthLoadingModal::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), BACKDROP_COLOR);
}

// The backdrop takes every press, so nothing behind the window can be started.
void AuthLoadingModal::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void AuthLoadingModal::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void AuthLoadingModal::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

// Also receives keys that the focused close button does not use, since Qt passes those on to the
// parent widgets.
void AuthLoadingModal::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}
