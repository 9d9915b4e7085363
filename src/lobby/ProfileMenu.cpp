/*
 * Builds the whole drop-down panel once in the constructor, then only refills it through
 * show_level, show_status and show_texts. The constructor leaves the labels and buttons without
 * text, so all three calls have to run before the panel reads complete. The language flag is not
 * stored, so a language change needs all three again. Colours come from three places: the panel's
 * style sheet matches children by object name or property, the status and sound buttons carry
 * sheets of their own that win over it, and paintEvent draws the background.
 */
#include "lobby/ProfileMenu.h"

#include "lobby/LobbyHeaderTexts.h"
#include "ui/ButtonCaption.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Has no alpha value, so it is fully opaque; the border below lets about a third of what is under
// it through (170 of 255).
const QColor PANEL_FILL(10, 30, 58);
const QColor PANEL_BORDER(140, 210, 255, 170);
constexpr double PANEL_RADIUS = 14.0;

// The selectors depend on the object names and properties set in the constructor, separator and
// make_button; renaming one there silently drops its styling. The log out rules name two ids and
// so outrank the general button rules, hover included. That is why log out has a hover rule of its
// own: without it the button would not react to the pointer.
const QString PANEL_STYLE = QStringLiteral(
    "#DropdownStatsCard { background-color: rgb(27, 46, 72); border-radius: 10px; }"
    "#DropdownStatsCard QLabel { background: transparent; }"
    "#DropdownLevelTitle { color: #ffd35a; font-size: 14px; font-weight: 800; }"
    "#DropdownStatsLabel { color: #e6f3ff; font-size: 11px; }"
    "#DropdownNextLevelHint { color: rgba(230, 243, 255, 190); font-size: 10px; }"
    "#DropdownProgressBar { background-color: rgba(255, 255, 255, 40); border: none; border-radius: 4px; }"
    "#DropdownProgressBar::chunk { background-color: rgb(70, 215, 110); border-radius: 4px; }"
    "QFrame[separator=\"true\"] { background-color: rgba(140, 210, 255, 70); border: none; }"
    "#UserDropdownPanel QPushButton { border-radius: 9px; padding: 0px 12px; font-size: 13px; font-weight: bold;"
    " color: #e6f3ff; background-color: rgba(40, 100, 180, 150); text-align: left; }"
    "#UserDropdownPanel QPushButton:hover { background-color: rgba(60, 130, 215, 190); }"
    "#UserDropdownPanel QPushButton[centred=\"true\"] { font-size: 12px; text-align: center; padding: 0px 6px; }"
    "#UserDropdownPanel #UserDropdownLogoutBtn { color: rgb(255, 110, 110); background-color: rgba(110, 20, 28, 200); }"
    "#UserDropdownPanel #UserDropdownLogoutBtn:hover { background-color: rgba(140, 28, 38, 230); }");

// The line gets its colour solely from the QFrame[separator="true"] rule of PANEL_STYLE, so it has
// to be placed inside a widget that carries that sheet.
QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("separator", true);
    line->setFixedHeight(1);
    return line;
}

// Turns a colour into style sheet text and drops its alpha. BUSY_TINT (1.0, 0.65, 0.65) becomes
// "rgb(255, 166, 166)".
QString rgb(const QColor& color)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

}  // namespace

// Rows are stacked in the order they are added: card, line, edit, status, language beside sound,
// line, log out.
ProfileMenu::ProfileMenu(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("UserDropdownPanel"));
    setStyleSheet(PANEL_STYLE);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("DropdownStatsCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    _dropdown_stats_card = card;
    auto* card_column = new QVBoxLayout(card);
    card_column->setContentsMargins(10, 8, 10, 8);
    card_column->setSpacing(4);
    // Each call also appends the label to the card, so the order of the calls is the order on
    // screen. The progress bar is therefore added by hand between the statistics label and the
    // hint.
    const auto label = [card, card_column](const char* name) {
        auto* made = new QLabel(card);
        made->setObjectName(QString::fromLatin1(name));
        made->setTextFormat(Qt::PlainText);
        card_column->addWidget(made);
        return made;
    };
    _dropdown_lvl_title = label("DropdownLevelTitle");
    _dropdown_stats_lbl = label("DropdownStatsLabel");
    _dropdown_stats_lbl->setWordWrap(true);
    _dropdown_progress_bar = new QProgressBar(card);
    _dropdown_progress_bar->setObjectName(QStringLiteral("DropdownProgressBar"));
    // The bar covers one level, not all wins. QProgressBar ignores a value outside its range, so
    // level_progress has to stay within 0 and WINS_PER_LEVEL.
    _dropdown_progress_bar->setRange(0, LobbyHeaderTexts::WINS_PER_LEVEL);
    _dropdown_progress_bar->setTextVisible(false);
    _dropdown_progress_bar->setFixedHeight(8);
    card_column->addWidget(_dropdown_progress_bar);
    _dropdown_next_lvl_hint = label("DropdownNextLevelHint");
    column->addWidget(card);

    column->addWidget(separator(this));
    _user_dropdown_edit_btn = make_button(QStringLiteral("UserDropdownEditBtn"), false);
    column->addWidget(_user_dropdown_edit_btn);
    _user_dropdown_dnd_btn = make_button(QStringLiteral("UserDropdownDndBtn"), false);
    column->addWidget(_user_dropdown_dnd_btn);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    _user_dropdown_lang_btn = make_button(QStringLiteral("UserDropdownLangBtn"), true);
    _user_dropdown_audio_btn = make_button(QStringLiteral("UserDropdownAudioBtn"), true);
    // Equal stretch factors share the row's width evenly between the two buttons.
    row->addWidget(_user_dropdown_lang_btn, 1);
    row->addWidget(_user_dropdown_audio_btn, 1);
    column->addLayout(row);
    column->addWidget(separator(this));
    _user_dropdown_logout_btn = make_button(QStringLiteral("UserDropdownLogoutBtn"), false);
    column->addWidget(_user_dropdown_logout_btn);
}

// The button becomes a child of the menu, but the caller still has to put it in a layout and a
// show method has to give it a caption. The property is set here, before the menu is first shown,
// because Qt does not restyle a widget by itself when a property changes later.
QPushButton* ProfileMenu::make_button(const QString& name, bool centred)
{
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setFixedHeight(BUTTON_HEIGHT);
    button->setCursor(Qt::PointingHandCursor);
    if (centred) {
        button->setProperty("centred", true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    return button;
}

// The bar is worked out from won, while level and wins_needed are taken as given, so the caller
// has to pass figures that belong together.
void ProfileMenu::show_level(int level, int won, int played, int wins_needed, bool is_tr)
{
    _dropdown_lvl_title->setText(LobbyHeaderTexts::level_title(level, is_tr));
    _dropdown_stats_lbl->setText(LobbyHeaderTexts::stats_line(won, played, is_tr));
    _dropdown_progress_bar->setValue(LobbyHeaderTexts::level_progress(won));
    _dropdown_next_lvl_hint->setText(LobbyHeaderTexts::next_level_hint(wins_needed, is_tr));
}

void ProfileMenu::show_status(bool dnd, bool is_tr)
{
    ButtonCaption::set(_user_dropdown_dnd_btn, dnd ? (is_tr ? QStringLiteral("Durum: Meşgul") : QStringLiteral("Status: Busy"))
                                                   : (is_tr ? QStringLiteral("Durum: Müsait") : QStringLiteral("Status: Online")));
    _status_tint = dnd ? BUSY_TINT : ONLINE_TINT;
    // A sheet without a selector applies to this button alone. It replaces just the text colour,
    // also under the pointer; background, radius and padding still come from PANEL_STYLE.
    _user_dropdown_dnd_btn->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(_status_tint)));
}

void ProfileMenu::show_texts(bool muted, bool is_tr)
{
    ButtonCaption::set(_user_dropdown_edit_btn, is_tr ? QStringLiteral("Profili Düzenle") : QStringLiteral("Edit Profile"));
    ButtonCaption::set(_user_dropdown_lang_btn, is_tr ? QStringLiteral("🌐 Dil: TR") : QStringLiteral("🌐 Lang: EN"));
    ButtonCaption::set(_user_dropdown_audio_btn, muted ? (is_tr ? QStringLiteral("🔇 Sessiz") : QStringLiteral("🔇 Muted"))
                                                       : (is_tr ? QStringLiteral("🔊 Ses: Açık") : QStringLiteral("🔊 Sound: On")));
    // Called with the same flag as the caption, so the words and the colours of the sound button
    // cannot disagree.
    paint_sound_button(muted);
    ButtonCaption::set(_user_dropdown_logout_btn, is_tr ? QStringLiteral("Çıkış Yap") : QStringLiteral("Log Out"));
}

// The button's own sheet beats the panel's, so the hover colour has to be given again here or the
// plain background would stay under the pointer. The colours for sound on repeat the general
// button colours of PANEL_STYLE; change both together.
void ProfileMenu::paint_sound_button(bool muted)
{
    _sound_tint = muted ? MUTED_TINT : SOUND_ON_TINT;
    const QString background = muted ? QStringLiteral("rgba(110, 22, 30, 210)") : QStringLiteral("rgba(40, 100, 180, 150)");
    const QString hover = muted ? QStringLiteral("rgba(140, 30, 40, 230)") : QStringLiteral("rgba(60, 130, 215, 190)");
    _user_dropdown_audio_btn->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background-color: %2; } QPushButton:hover { background-color: %3; }")
            .arg(rgb(_sound_tint), background, hover));
}

// Painted here rather than by a style sheet: the menu lies over the lobby and must hide it.
void ProfileMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PANEL_BORDER, 1.0));
    painter.setBrush(PANEL_FILL);
    // The one pixel pen is centred on the outline, so the half pixel inset keeps the whole border
    // inside the widget. At a width of 224 the outline runs from 0.5 to 223.5 and the stroke
    // covers 0 to 224.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PANEL_RADIUS, PANEL_RADIUS);
}
