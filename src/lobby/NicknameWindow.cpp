/*
 * Runs the nickname dialog on top of a widget tree that already exists: attach() looks up the
 * named widgets and the constructor wires them. Opening copies the stored nickname into the input,
 * which the player then edits, clears or replaces with a random one. Both Save and Return end in
 * _confirm_new_nick(), where the text is cleaned, stored in LobbyPlayerState and handed to the
 * callback. Cancel only hides the window, so the stored name stays untouched.
 */
#include "lobby/NicknameWindow.h"

#include "engine/layout/NodePath.h"
#include "engine/os/Log.h"
#include "lobby/LayoutOverlay.h"
#include "lobby/LobbyPlayerState.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace {

const QColor MESSAGE_RED = QColor::fromRgbF(1.0f, 0.4f, 0.4f);

// Without a LocaleManager the key itself is shown, so a label is never left blank for that reason.
QString t(const char* key)
{
    const LocaleManager* locale = LocaleManager::get();
    return locale ? locale->t(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// Format characters count too: they are invisible, so a name made only of them would look empty
// yet pass an isEmpty() check. Dropping them also removes the zero-width joiner, which splits
// joined emoji into their parts.
bool is_control(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format
           || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

}  // namespace

// Returns an empty text when nothing visible is left, which callers must treat as no name. For
// example, "a", a tab and "b" give "a b", while a lone line break becomes a space and is trimmed
// to nothing.
QString NicknameWindow::clean_nickname(const QString& typed)
{
    QString name;
    name.reserve(typed.size());
    for (const QChar c : typed) {
        // A tab or line break between two words still keeps them apart.
        if (c == u'\t' || c == u'\n' || c == u'\r' || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph) {
            name.append(u' ');
        } else if (!is_control(c)) {
            name.append(c);
        }
    }
    name = name.trimmed();
    qsizetype cut = 0;
    // Counts a surrogate pair as one character, so the cut can't fall inside it: for an emoji
    // followed by "x", cut goes 0, 2, 3 while characters goes 0, 1, 2.
    for (int characters = 0; cut < name.size() && characters < MAX_NICKNAME_CHARS; ++characters) {
        cut += name.at(cut).isHighSurrogate() && cut + 1 < name.size() ? 2 : 1;
    }
    // Trimmed again because the cut may land just after a space between two words.
    return name.left(cut).trimmed();
}

// Returns nullptr when the window or any required widget is absent, before anything is hidden or
// connected. The result belongs to the given parent, while the window remains owned by its own
// widget tree.
NicknameWindow* NicknameWindow::attach(QWidget* root, std::function<void(const QString&)> show_nickname,
                                       QObject* parent)
{
    QWidget* window = root ? NodePath::find<QWidget>(root, QString::fromLatin1(WINDOW_NAME)) : nullptr;
    if (!window) {
        return nullptr;
    }
    const QString base = QString::fromLatin1(BASE);
    QStringList missing;
    // Collects every failed path instead of stopping at the first, so a single warning lists them
    // all.
    const auto required = [&]<class T>(T*& slot, const QString& path) {
        slot = NodePath::find<T>(window, base + path);
        if (!slot) {
            missing << path;
        }
    };
    Nodes n;
    required(n.title, QStringLiteral("Title"));
    required(n.prompt, QStringLiteral("Prompt"));
    required(n.input, QStringLiteral("NickInputRow/NewNickInput"));
    required(n.random, QStringLiteral("NickInputRow/RandomNickBtn"));
    required(n.cancel, QStringLiteral("Buttons/CancelNickBtn"));
    required(n.save, QStringLiteral("Buttons/SaveNickBtn"));
    required(n.status, QStringLiteral("NickStatusLabel"));
    // The clear button is optional: it is looked up without being recorded as missing, and the
    // constructor checks it before connecting.
    n.clear = NodePath::find<QAbstractButton>(window, base + QStringLiteral("NickInputRow/ClearNickBtn"));
    if (!missing.isEmpty()) {
        Log::warning(QStringLiteral("[MainMenu] The nickname window lacks: ") + missing.join(u','));
        return nullptr;
    }
    return new NicknameWindow(window, n, std::move(show_nickname), parent);
}

NicknameWindow::NicknameWindow(QWidget* window, const Nodes& nodes, std::function<void(const QString&)> show_nickname,
                               QObject* parent)
    : QObject(parent), _window(window), _n(nodes), _show_nickname(std::move(show_nickname))
{
    LayoutOverlay::attach(window);
    window->hide();
    // Keeps the label from interpreting markup in a message, which its automatic format detection
    // could do.
    _n.status->setTextFormat(Qt::PlainText);
    // QLineEdit counts UTF-16 units here, whereas clean_nickname() counts a surrogate pair once.
    _n.input->setMaxLength(MAX_NICKNAME_CHARS);
    connect(_n.cancel, &QAbstractButton::clicked, window, &QWidget::hide);
    connect(_n.random, &QAbstractButton::clicked, this, &NicknameWindow::_randomize_new_nick);
    connect(_n.save, &QAbstractButton::clicked, this, &NicknameWindow::_confirm_new_nick);
    connect(_n.input, &QLineEdit::returnPressed, this, &NicknameWindow::_confirm_new_nick);
    // textEdited fires only for the user's own edits, not for setText(), so the methods that fill
    // the input place the caret themselves.
    connect(_n.input, &QLineEdit::textEdited, _n.input, &QLineEdit::deselect);
    if (_n.clear) {
        connect(_n.clear, &QAbstractButton::clicked, this, [this] {
            _n.input->clear();
            _n.input->setFocus(Qt::OtherFocusReason);
            _n.input->deselect();
            _n.input->setCursorPosition(0);
        });
    }
    _n.input->installEventFilter(this);
    apply_texts();
}

// Leaves the typed name and the status message alone, so it can run again after a language change.
void NicknameWindow::apply_texts()
{
    _n.title->setText(t("modal_nick_title"));
    _n.prompt->setText(t("modal_nick_prompt"));
    _n.input->setPlaceholderText(t("modal_nick_placeholder"));
    ButtonCaption::set(_n.random, t("auth_random_btn"));
    ButtonCaption::set(_n.cancel, t("modal_cancel_btn"));
    ButtonCaption::set(_n.save, t("modal_save_btn"));
}

// Focus gained by Tab would select the whole name; the caret goes after it instead. The line edit
// selects on its own focus handling, so the caret is placed once that has run.
bool NicknameWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _n.input && event->type() == QEvent::FocusIn) {
        // Zero delay queues the call until control returns to the event loop, after the line edit
        // has handled this event.
        QTimer::singleShot(0, _n.input, [this] { put_caret_at_end(); });
    }
    // The base class returns false, so the event still reaches the line edit; returning true would
    // swallow its focus handling.
    return QObject::eventFilter(watched, event);
}

void NicknameWindow::put_caret_at_end()
{
    _n.input->deselect();
    _n.input->setCursorPosition(static_cast<int>(_n.input->text().size()));
}

// Each opening starts from the stored nickname and an empty status, discarding text and errors
// left by a cancelled attempt.
void NicknameWindow::_open_edit_nick_modal()
{
    _n.input->setText(LobbyPlayerState::nickname().left(MAX_NICKNAME_CHARS));
    _n.status->clear();
    _window->show();
    _n.input->setFocus(Qt::OtherFocusReason);
    put_caret_at_end();
}

// Only fills the input; the name is stored once the player confirms it. Without a LocaleManager
// the current text stays.
void NicknameWindow::_randomize_new_nick()
{
    if (const LocaleManager* locale = LocaleManager::get()) {
        _n.input->setText(locale->generate_random_nickname());
    }
    put_caret_at_end();
}

void NicknameWindow::_confirm_new_nick()
{
    const QString name = clean_nickname(_n.input->text());
    if (name.isEmpty()) {
        _n.status->setText(t("modal_nick_err_empty"));
        _n.status->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(MESSAGE_RED.name()));
        // The window stays open with the message showing, and neither the stored nickname nor the
        // callback is touched.
        return;
    }
    // Stored before the callback runs, so a callback that reads LobbyPlayerState finds the new
    // name. The callback may be empty, hence the check.
    LobbyPlayerState::set_nickname(name);
    if (_show_nickname) {
        _show_nickname(name);
    }
    _window->hide();
}
