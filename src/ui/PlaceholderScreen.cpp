/*
 * Builds a full-window screen of centred labels and one button over a painted gradient. The
 * constructor creates the widgets but leaves all texts except the title empty. _ready then wires
 * the signals and calls apply_texts, which runs again on each language_changed until _exit_tree
 * cuts that connection. Nothing is cached between runs: the language, nickname and server address
 * are read afresh from the two global services, either of which may be absent.
 */
#include "ui/PlaceholderScreen.h"

#include "network/NetworkManager.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// With no LocaleManager the answer is Turkish, which agrees with the Turkish button caption that
// apply_texts falls back to.
bool is_turkish()
{
    const LocaleManager* locale = LocaleManager::get();
    return !locale || locale->current_lang() == QLatin1String("tr");
}

QLabel* centred_label(const QString& name, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    // The nickname and server address end up in these labels, so markup inside them must show as
    // typed. The default auto-detection could render it as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

PlaceholderScreen::PlaceholderScreen(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("PlaceholderScreen"));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    // The stretches of 2 above and 3 below share out the spare height: with 500 px left over, 200
    // go above the title and 300 below the button.
    layout->addStretch(2);

    auto* title = centred_label(QStringLiteral("Title"), QStringLiteral("color: white; font-size: 72px; font-weight: 800;"), this);
    title->setText(QStringLiteral("Kelvora"));
    layout->addWidget(title);

    _message_label = centred_label(QStringLiteral("Message"), QStringLiteral("color: #e6f3ff; font-size: 24px;"), this);
    layout->addWidget(_message_label);
    _player_label = centred_label(QStringLiteral("PlayerLabel"), QStringLiteral("color: #cfe6ff; font-size: 18px;"), this);
    layout->addWidget(_player_label);
    _server_label = centred_label(QStringLiteral("ServerLabel"), QStringLiteral("color: #cfe6ff; font-size: 16px;"), this);
    layout->addWidget(_server_label);

    _back_button = new QPushButton(this);
    _back_button->setObjectName(QStringLiteral("BackButton"));
    _back_button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: rgba(8, 26, 50, 200); border: 2px solid rgba(255, 255, 255, 150);"
        " border-radius: 12px; padding: 10px 26px; font-size: 17px; font-weight: bold; }"));
    layout->addWidget(_back_button, 0, Qt::AlignHCenter);
    layout->addStretch(3);
}

void PlaceholderScreen::_ready()
{
    // Signing out is the way back: with the session still active the sign-in screen would resume
    // it and come straight back here.
    connect(_back_button, &QPushButton::clicked, this, [] {
        // The service is looked up at the moment of the click, not captured when connecting, so a
        // click without one does nothing.
        if (NetworkManager* network = NetworkManager::get()) {
            network->logout();
        }
    });
    // The handle is kept for _exit_tree. Without a service it stays default-constructed, and
    // disconnecting such a handle has no effect.
    if (LocaleManager* locale = LocaleManager::get()) {
        _language_connection = connect(locale, &LocaleManager::language_changed, this, [this] { apply_texts(); });
    }
    // language_changed reports only later switches, so the first texts have to be filled in here.
    apply_texts();
}

void PlaceholderScreen::_exit_tree()
{
    disconnect(_language_connection);
}

void PlaceholderScreen::apply_texts()
{
    const bool is_tr = is_turkish();
    _message_label->setText(is_tr ? QStringLiteral("Lobi henüz hazır değil: yakında burada olacak.")
                                  : QStringLiteral("The lobby is not ready yet: it is coming here soon."));
    const LocaleManager* locale = LocaleManager::get();
    ButtonCaption::set(_back_button, locale ? locale->t(QStringLiteral("auth_back_login_btn")) : QStringLiteral("Girişe Dön"));
    // Without a network service both labels keep what they had, which is empty on the first run.
    if (const NetworkManager* network = NetworkManager::get()) {
        _player_label->setText((is_tr ? QStringLiteral("Oyuncu: ") : QStringLiteral("Player: ")) + network->nickname());
        _server_label->setText(network->http_base_url());
    }
}

void PlaceholderScreen::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The gradient spans the current height, so its end colours stay on the top and bottom edges
    // after a resize.
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(0x0b, 0x2a, 0x4a));
    sky.setColorAt(1.0, QColor(0x3d, 0x8b, 0xd6));
    painter.fillRect(rect(), sky);
}
