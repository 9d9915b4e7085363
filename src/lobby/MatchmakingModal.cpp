/*
 * Builds the matchmaking card once, then only rewrites three of its labels: the map line, the
 * countdown and the player count. The caller first picks a starting state with
 * show_quick_match_start() or show_invitation(), and each later server message goes through
 * apply_status(). The map and countdown changes pass through set_map_line() and set_countdown().
 * Nothing here runs a timer, so the shown seconds change only when one of those methods is called.
 * Cancelling just emits a signal, and whoever receives it has to act on it.
 */
#include "lobby/MatchmakingModal.h"

#include "ui/ButtonCaption.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A minimum rather than a fixed size, so longer translated texts can still make the card grow.
const QSize CARD_MIN_SIZE(490, 410);
// Counts from the server are clamped before they are shown.
constexpr int MAX_SHOWN_COUNT = 9999;
// Measured in QString's UTF-16 units, so a character outside the basic plane, such as most emoji,
// uses two of the 60.
constexpr int MAX_MAP_NAME_CHARS = 60;

}  // namespace

// Every widget made here is parented to the card or placed under it, so Qt's object tree deletes
// them and the members are plain, non-owning pointers.
MatchmakingModal::MatchmakingModal(QWidget* parent)
    : LobbyModal(QStringLiteral("MatchmakingModal"), QColor::fromRgbF(0.02f, 0.05f, 0.12f, 0.9f), DRAW_ORDER, parent)
{
    QWidget* main_card = card();
    main_card->setMinimumSize(CARD_MIN_SIZE);
    main_card->setStyleSheet(QStringLiteral("#MainCard { background: rgba(10,24,48,0.97); border: 3px solid #7fd4ff;"
                                            " border-radius: 20px; }"));
    auto* column = new QVBoxLayout(main_card);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    const QColor pale(170, 205, 235);
    _title = make_label(lobby_pick(QStringLiteral("⚔\uFE0F EŞLEŞME HAVUZU"), QStringLiteral("⚔\uFE0F MATCHMAKING POOL")),
                        21, Qt::white, main_card);
    // The map and count texts set here are placeholders; the show methods and apply_status()
    // replace them.
    _matchmaking_map_lbl = make_label(QStringLiteral("Harita: Dazudoziz Arena"), 14,
                                      QColor::fromRgbF(0.35f, 0.88f, 1.0f), main_card);
    _matchmaking_map_lbl->setObjectName(QStringLiteral("MapLabel"));
    auto* separator = new QFrame(main_card);
    separator->setFrameShape(QFrame::HLine);
    separator->setStyleSheet(QStringLiteral("color: rgba(127,212,255,0.35);"));
    _matchmaking_countdown_lbl = make_label(QStringLiteral("20"), 54, YELLOW, main_card);
    _matchmaking_countdown_lbl->setObjectName(QStringLiteral("CountdownLabel"));
    QLabel* caption = make_label(lobby_pick(QStringLiteral("Kalan Süre (Saniye)"), QStringLiteral("Time Remaining (Seconds)")),
                                 12, pale, main_card);
    _matchmaking_count_lbl = make_label(QStringLiteral("👥 Oyuncular: 1 / 10"), 18,
                                        QColor::fromRgbF(0.45f, 1.0f, 0.75f), main_card);
    _matchmaking_count_lbl->setObjectName(QStringLiteral("CountLabel"));
    QLabel* hint = make_label(
        lobby_pick(QStringLiteral("💡 20 saniye dolduğunda eksik yerler botlarla tamamlanarak maç otomatik başlayacaktır!"),
                   QStringLiteral("💡 When 20 seconds elapse, remaining slots fill with bots and the match begins!")),
        11, pale, main_card);
    // Without wrapping, this long sentence would demand its full width on one line and stretch the
    // card.
    hint->setWordWrap(true);
    for (QLabel* label : {_title, _matchmaking_map_lbl, _matchmaking_countdown_lbl, caption, _matchmaking_count_lbl, hint}) {
        label->setAlignment(Qt::AlignCenter);
    }
    column->addWidget(_title);
    column->addWidget(_matchmaking_map_lbl);
    column->addWidget(separator);
    column->addWidget(_matchmaking_countdown_lbl);
    column->addWidget(caption);
    column->addWidget(_matchmaking_count_lbl);
    column->addWidget(hint);
    auto* cancel = new QPushButton(main_card);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    ButtonCaption::set(cancel, lobby_pick(QStringLiteral("İPTAL ET"), QStringLiteral("CANCEL")));
    cancel->setFixedSize(160, 44);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: #5a1a22; color: #ffb0b0; font-weight: bold;"
                                         " border: 1px solid #d86a70; border-radius: 10px; }"));
    connect(cancel, &QPushButton::clicked, this, &MatchmakingModal::cancel_pressed);
    _cancel_button = cancel;
    column->addWidget(cancel, 0, Qt::AlignHCenter);
}

void MatchmakingModal::set_map_line(const QString& map_name)
{
    _matchmaking_map_lbl->setText(lobby_pick(QStringLiteral("Harita: %1"), QStringLiteral("Map: %1")).arg(map_name));
}

// The colour is stored as well as drawn, because show_invitation() reuses it and countdown_color()
// reports it.
void MatchmakingModal::set_countdown(const QString& text, const QColor& color)
{
    _countdown_color = color;
    _matchmaking_countdown_lbl->setText(text);
    // A new style sheet replaces the label's previous one entirely, so the size and background
    // must be repeated with each colour. HexArgb writes alpha first, the order Qt style sheets
    // read: YELLOW becomes #ffffd940.
    _matchmaking_countdown_lbl->setStyleSheet(QStringLiteral("font-size: 54pt; color: %1; background: transparent;")
                                                  .arg(color.name(QColor::HexArgb)));
}

void MatchmakingModal::show_quick_match_start(const QString& map_name)
{
    set_map_line(map_name);
    set_countdown(QStringLiteral("20"), YELLOW);
    _matchmaking_count_lbl->setText(lobby_pick(QStringLiteral("Oyuncular: 1 / 10"), QStringLiteral("Players: 1 / 10")));
}

// The seconds and the places are still unknown at this point, so dots stand in for both until a
// status arrives. The countdown keeps its last colour, which is YELLOW if none was set before.
void MatchmakingModal::show_invitation(const QString& map_name)
{
    set_map_line(map_name);
    set_countdown(QStringLiteral("..."), _countdown_color);
    _matchmaking_count_lbl->setText(lobby_pick(QStringLiteral("Oyuncular: ..."), QStringLiteral("Players: ...")));
}

void MatchmakingModal::apply_status(const Json::JsonValue& data)
{
    // A countdown of 5 is drawn in RED and 6 in YELLOW, since the comparison below includes the
    // limit.
    const auto countdown = static_cast<int>(Json::get_int(data, "countdown", 20, 0, MAX_SHOWN_COUNT));
    const auto players = static_cast<int>(Json::get_int(data, "playerCount", 1, 0, MAX_SHOWN_COUNT));
    const auto places = static_cast<int>(Json::get_int(data, "maxPlayers", 10, 0, MAX_SHOWN_COUNT));
    const QString map_name = Json::get_text(data, "mapName").left(MAX_MAP_NAME_CHARS);
    // A message without a map name leaves the map line as it was instead of blanking it.
    if (!map_name.isEmpty()) {
        set_map_line(map_name);
    }
    set_countdown(QString::number(countdown), countdown <= RED_AT_SECONDS ? RED : YELLOW);
    _matchmaking_count_lbl->setText(lobby_pick(QStringLiteral("👥 Oyuncular: %1 / %2"), QStringLiteral("👥 Players: %1 / %2"))
                                        .arg(players)
                                        .arg(places));
}
