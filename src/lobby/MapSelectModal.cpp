/*
 * Builds the map choice window and reports the outcome through signals. Each row of map_table
 * becomes a card; pressing the card or its select button goes through choose(), which remembers
 * the map, hides the window and emits map_chosen, while START emits it for the remembered map. The
 * invite code is a string passed in by reference, filled and cleared by the private switch, so it
 * has to outlive this object. Cards, controls and texts are set up in that order, because the
 * texts go into widgets that the controls create.
 */
#include "lobby/MapSelectModal.h"

#include "engine/SceneTree.h"
#include "lobby/InviteCode.h"
#include "ui/ButtonCaption.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString PUBLIC_HINT_TR = QStringLiteral("🌍 Herkese açık hızlı maç: Diğer tüm oyuncularla anında eşleşirsiniz.");
const QString PUBLIC_HINT_EN = QStringLiteral("🌍 Public Match: Match instantly with online players.");
const QString PRIVATE_HINT_TR = QStringLiteral(
    "🔒 Özel Oda: Sadece davet kodunu verdiğin arkadaşların katılabilir.\n⚠\uFE0F Arkadaşlarının odaya girebilmesi "
    "için önce 'ÖZEL ODAYI BAŞLAT'a basıp arenaya girmelisin!");
const QString PRIVATE_HINT_EN = QStringLiteral(
    "🔒 Private Room: Only friends with code can join.\n⚠\uFE0F Make sure to click 'START PRIVATE ROOM' first so "
    "the room opens for them!");
const QString PLAYERS_TR = QStringLiteral("10 Oyuncu (5v5)");
const QString PLAYERS_EN = QStringLiteral("10 Players (5v5)");
constexpr double CARD_RADIUS = 18.0;
const QColor PICTURE_OVERLAY = QColor::fromRgbF(0.02f, 0.05f, 0.12f, 0.22f);
const QSize CARD_MIN_SIZE(1100, 610);

// Writes a colour for a style sheet, with channels from 0 to 255 and alpha as a fraction. The
// first card's border (0.28, 0.82, 1.0, 0.92) becomes rgba(71,209,255,a) with a close to 0.92.
QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QPushButton* make_button(const QString& text, QWidget* parent, const QString& style)
{
    auto* button = new QPushButton(parent);
    ButtonCaption::set(button, text);
    button->setStyleSheet(style);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// A map card: the picture clipped to the rounded card and darkened slightly, and presses anywhere
// but on its buttons choosing the map.
class MapSelectModal::MapCard : public QWidget {
public:
    MapCard(const MapRow& row, std::function<void()> on_press, QWidget* parent)
        : QWidget(parent), _border(row.border_color), _on_press(std::move(on_press))
    {
        // map_card() builds the same name to find a card, so the two must change together.
        // "Glacier Canyon" gives MapCard_GlacierCanyon; the copy is there because remove() edits
        // the string in place.
        setObjectName(QStringLiteral("MapCard_") + QString(row.name).remove(u' '));
        setMinimumSize(328, 330);
        setCursor(Qt::PointingHandCursor);
        // The table's paths lack the ":/" resource prefix, so it is added here. If loading fails
        // the pixmap stays null, and paintEvent leaves the plain dark fill in its place.
        _picture.load(QStringLiteral(":/") + row.picture);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2-pixel border is centred on this outline, one pixel to each side. The inset of one
        // pixel keeps its outer half inside the widget.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(box, CARD_RADIUS, CARD_RADIUS);
        painter.fillPath(shape, QColor(8, 18, 36));
        if (!_picture.isNull()) {
            // save() and restore() confine the clip to the picture. Were it still set below, the
            // outer half of the border would be cut off.
            painter.save();
            painter.setClipPath(shape);
            // Stretches the picture to the box without keeping its proportions.
            painter.drawPixmap(box.toRect(), _picture);
            painter.fillPath(shape, PICTURE_OVERLAY);
            painter.restore();
        }
        painter.setPen(QPen(_border, 2.0));
        painter.drawPath(shape);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Presses on the card's buttons are taken by those buttons and do not arrive here, so a
        // press on SELECT does not choose the map twice.
        if (event->button() == Qt::LeftButton && _on_press) {
            _on_press();
        }
        // Accepting other mouse buttons as well stops those presses here instead of passing them
        // on to the parent widget.
        event->accept();
    }

private:
    QPixmap _picture;
    QColor _border;
    std::function<void()> _on_press;
};

// The rows are built at the first call and live until the program ends, so the returned reference
// stays valid. Row order is the order of the cards on screen. The name is more than a caption: it
// forms the card's object name and is the value that the signals carry, so changing one changes
// what receivers get.
const QList<MapSelectModal::MapRow>& MapSelectModal::map_table()
{
    static const QList<MapRow> rows{
        {QStringLiteral("Dazudoziz Arena"), QStringLiteral("KLASİK ARENA"), QStringLiteral("CLASSIC ARENA"),
         QColor::fromRgbF(0.35f, 0.95f, 1.0f), QColor::fromRgbF(0.28f, 0.82f, 1.0f, 0.92f),
         QStringLiteral("assets/maps/frostbite_arena.png"), QStringLiteral("36m x 24m"),
         QStringLiteral("Buzlu konteynerler, rampalar ve siperler arasında hızlı 5v5 kartopu savaşı."),
         QStringLiteral("A fast 5v5 snowball fight among icy containers, ramps and cover.")},
        {QStringLiteral("Glacier Canyon"), QStringLiteral("NEHİR & SANDAL"), QStringLiteral("RIVER & BOATS"),
         QColor::fromRgbF(0.35f, 1.0f, 0.72f), QColor::fromRgbF(0.22f, 0.9f, 0.68f, 0.92f),
         QStringLiteral("assets/maps/glacier_canyon.png"), QStringLiteral("48m x 32m"),
         QStringLiteral("Buzlu nehri, iki köprüsü ve hareketli sandallarıyla bir macera kanyonu."),
         QStringLiteral("An adventure canyon with an icy river, two bridges and moving boats.")},
        {QStringLiteral("Frost Pyramid"), QStringLiteral("10x MOR KARTOPU"), QStringLiteral("10x PURPLE BALL"),
         QColor::fromRgbF(0.72f, 0.3f, 0.95f), QColor::fromRgbF(0.55f, 0.18f, 0.82f, 0.95f),
         QStringLiteral("assets/maps/frost_pyramid_card_bg.jpg"), QStringLiteral("44m x 34m"),
         QStringLiteral("Buz piramidinin zirvesine tırman, her 45 saniyede geri gelen 10 çift hasarlı mor kartopunu kap."),
         QStringLiteral("Climb the ice pyramid's summit to take 10 double-damage purple snowballs that come back "
                        "every 45 seconds.")},
    };
    return rows;
}

QString MapSelectModal::_generate_4digit_code()
{
    return InviteCode::generate();
}

// Keeps a reference to the caller's code, not a copy: what the switch does to the code is seen by
// the caller at once.
MapSelectModal::MapSelectModal(QString& invite_code, QWidget* parent)
    : LobbyModal(QStringLiteral("MapSelectModal"), QColor::fromRgbF(0.01f, 0.04f, 0.09f, 0.86f), DRAW_ORDER, parent),
      _current_create_invite_code(invite_code)
{
    QWidget* main_card = card();
    main_card->setMinimumSize(CARD_MIN_SIZE);
    main_card->setStyleSheet(QStringLiteral("#MainCard { background: rgba(8,20,40,0.97); border: 3px solid #7fd4ff;"
                                            " border-radius: 24px; }"));
    // The column must exist before build_controls runs, because that method appends its row to the
    // layout it finds on the card.
    auto* column = new QVBoxLayout(main_card);
    column->setContentsMargins(24, 18, 24, 18);
    column->setSpacing(12);

    // These captions are chosen once, while the window is built. The hint and the START caption
    // are chosen again each time the switch changes.
    const bool tr = lobby_is_turkish();
    QLabel* title = make_label(tr ? QStringLiteral("HIZLI OYNA — SAVAŞ ARENASINI SEÇ!")
                                  : QStringLiteral("QUICK PLAY — CHOOSE YOUR BATTLE ARENA!"),
                               22, QColor::fromRgbF(1.0f, 0.85f, 0.25f), main_card);
    title->setObjectName(QStringLiteral("Title"));
    QLabel* subtitle = make_label(
        tr ? QStringLiteral("Haritanı seç, istersen özel davet kodunu oluştur ve savaşı başlat!")
           : QStringLiteral("Pick your arena, generate invite code if you wish, and start the battle!"),
        13, QColor(200, 225, 245), main_card);
    for (QLabel* label : {title, subtitle}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }

    auto* cards_row = new QHBoxLayout();
    cards_row->setSpacing(16);
    cards_row->setAlignment(Qt::AlignCenter);
    for (const MapRow& row : map_table()) {
        QWidget* map_card = build_card(row);
        _cards.append(map_card);
        cards_row->addWidget(map_card);
    }
    // The stretch of 1 gives spare height to the cards, and the controls below keep their own.
    column->addLayout(cards_row, 1);
    build_controls(main_card);
    // Comes last because it writes to the hint and the START button, which build_controls creates;
    // both are empty until now.
    apply_public_private_texts();
}

QWidget* MapSelectModal::build_card(const MapRow& row)
{
    const bool tr = lobby_is_turkish();
    // The callback holds its own copy of the name, so it does not depend on the row passed in.
    auto* map_card = new MapCard(row, [this, name = row.name] { choose(name); }, card());
    auto* column = new QVBoxLayout(map_card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto* top = new QHBoxLayout();
    QLabel* badge = make_label(tr ? row.badge_tr : row.badge_en, 11, row.badge_color, map_card);
    // setStyleSheet replaces the whole sheet, so the label's present one is put in front;
    // otherwise what make_label set there would be lost.
    badge->setStyleSheet(badge->styleSheet()
                         + QStringLiteral("background: rgba(5,12,26,0.85); border: 1px solid %1;"
                                          " border-radius: 10px; padding: 3px 8px;")
                               .arg(rgba(row.border_color)));
    top->addWidget(badge);
    top->addStretch(1);
    const QString players = tr ? PLAYERS_TR : PLAYERS_EN;
    const QString description = tr ? row.description_tr : row.description_en;
    QPushButton* details = make_button(QStringLiteral("i"), map_card,
                                       QStringLiteral("QPushButton { background: rgba(10,30,60,0.9); color: white;"
                                                      " border: 1px solid #9fdcff; border-radius: 16px; }"));
    details->setObjectName(QStringLiteral("DetailsButton"));
    details->setFixedSize(32, 32);
    details->setToolTip(description + u'\n' + players + QStringLiteral("  •  ") + row.size);
    top->addWidget(details);
    column->addLayout(top);

    auto* details_panel = new QWidget(map_card);
    details_panel->setObjectName(QStringLiteral("DetailsPanel"));
    // Lets presses through to the card, so that pressing the open description still chooses the
    // map.
    details_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    details_panel->setAttribute(Qt::WA_StyledBackground);
    details_panel->setStyleSheet(QStringLiteral("#DetailsPanel { background: rgba(4,10,22,0.85); border-radius: 10px; }"));
    auto* details_column = new QVBoxLayout(details_panel);
    QLabel* description_label = make_label(description, 12, QColor(230, 240, 250), details_panel);
    description_label->setWordWrap(true);
    details_column->addWidget(description_label);
    auto* facts = new QHBoxLayout();
    facts->addWidget(make_label(players, 11, QColor(160, 220, 255), details_panel));
    facts->addStretch(1);
    facts->addWidget(make_label(row.size, 11, QColor(160, 220, 255), details_panel));
    details_column->addLayout(facts);
    // A hidden widget takes no room in the layout. The stretch below the panel gives way when it
    // opens and holds the name and buttons at the bottom of the card when it is closed.
    details_panel->hide();
    column->addWidget(details_panel);
    column->addStretch(1);

    details->installEventFilter(this);
    // The button carries a pointer to its own panel, so one eventFilter can serve the cards
    // without a look-up table. It is stored as QObject* and has to be read back as that type.
    details->setProperty("details_panel", QVariant::fromValue<QObject*>(details_panel));
    // The click is a second way to the panel besides hovering. With a mouse, entering has already
    // opened it, so the first click closes it and the next one opens it again. The panel is the
    // connection's context, which ends the connection when the panel is destroyed.
    connect(details, &QPushButton::clicked, details_panel, [details_panel] {
        lobby_play_click();
        details_panel->setVisible(!details_panel->isVisible());
    });

    QLabel* name = make_label(row.name, 18, Qt::white, map_card);
    name->setObjectName(QStringLiteral("MapName"));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(name->styleSheet() + QStringLiteral("background: rgba(4,10,22,0.7); border-radius: 8px;"
                                                            " padding: 4px; font-weight: bold;"));
    // A press on the name reaches the card beneath and chooses the map.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(name);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    QPushButton* preview = make_button(tr ? QStringLiteral("3D İncele") : QStringLiteral("3D Preview"), map_card,
                                       QStringLiteral("QPushButton { background: rgba(20,50,90,0.95); color: white;"
                                                      " border: 1px solid #7fd4ff; border-radius: 10px; }"));
    preview->setObjectName(QStringLiteral("PreviewButton"));
    preview->setFixedSize(108, 42);
    QPushButton* select = make_button(tr ? QStringLiteral("BU HARİTAYI SEÇ ▶") : QStringLiteral("SELECT MAP ▶"),
                                      map_card,
                                      QStringLiteral("QPushButton { background: rgba(240,150,30,0.95); color: white;"
                                                     " font-weight: bold; border: 1px solid #ffd890;"
                                                     " border-radius: 10px; }"));
    select->setObjectName(QStringLiteral("SelectButton"));
    select->setFixedHeight(42);
    buttons->addWidget(preview);
    buttons->addWidget(select, 1);
    column->addLayout(buttons);

    // Asking for a preview leaves the window open and the remembered map unchanged; the receiver
    // gets just the name.
    connect(preview, &QPushButton::clicked, this, [this, map_name = row.name] {
        lobby_play_click();
        emit preview_requested(map_name);
    });
    connect(select, &QPushButton::clicked, this, [this, map_name = row.name] { choose(map_name); });
    return map_card;
}

void MapSelectModal::build_controls(QWidget* parent)
{
    const bool tr = lobby_is_turkish();
    auto* panel = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    auto* toggle_row = new QHBoxLayout();
    _private_toggle = new QCheckBox(tr ? QStringLiteral("Özel Oda (4 Haneli Davet Kodu)")
                                       : QStringLiteral("Private Room (4-Digit Invite Code)"),
                                    parent);
    _private_toggle->setObjectName(QStringLiteral("PrivateToggle"));
    _private_toggle->setStyleSheet(QStringLiteral("QCheckBox { color: white; font-size: 13pt; }"));
    toggle_row->addWidget(_private_toggle);

    _code_box = new QWidget(parent);
    _code_box->setObjectName(QStringLiteral("CodeBox"));
    auto* code_row = new QHBoxLayout(_code_box);
    code_row->setContentsMargins(0, 0, 0, 0);
    // The dashes are a placeholder; on_private_toggled writes the real code before it shows the
    // box.
    _code_label = make_label(QStringLiteral("KOD: ----"), 15, QColor::fromRgbF(1.0f, 0.85f, 0.35f), _code_box);
    _code_label->setObjectName(QStringLiteral("CodeLabel"));
    auto* copy = make_button(tr ? QStringLiteral("KOPYALA") : QStringLiteral("COPY"), _code_box,
                             QStringLiteral("QPushButton { background: #1f5fa8; color: white; border-radius: 8px; }"));
    copy->setObjectName(QStringLiteral("CopyButton"));
    copy->setFixedSize(85, 34);
    _copy_button = copy;
    _copy_confirmation = make_label(tr ? QStringLiteral("Kopyalandı! ✓") : QStringLiteral("Copied! ✓"), 12,
                                    QColor::fromRgbF(0.45f, 1.0f, 0.6f), _code_box);
    _copy_confirmation->setObjectName(QStringLiteral("CopyConfirmation"));
    _copy_confirmation->hide();
    code_row->addWidget(_code_label);
    code_row->addWidget(copy);
    code_row->addWidget(_copy_confirmation);
    _code_box->hide();
    toggle_row->addWidget(_code_box);
    toggle_row->addStretch(1);
    left->addLayout(toggle_row);
    _hint = make_label({}, 12, QColor(190, 220, 245), parent);
    _hint->setObjectName(QStringLiteral("Hint"));
    _hint->setWordWrap(true);
    left->addWidget(_hint);
    panel->addLayout(left, 1);

    auto* start = make_button({}, parent,
                              QStringLiteral("QPushButton { background: #f39a1a; color: white; font-size: 15pt;"
                                             " font-weight: bold; border: 2px solid #ffd890; border-radius: 12px; }"));
    start->setObjectName(QStringLiteral("StartButton"));
    start->setFixedSize(210, 50);
    _start_button = start;
    auto* close = make_button(tr ? QStringLiteral("KAPAT") : QStringLiteral("CLOSE"), parent,
                              QStringLiteral("QPushButton { background: #6a1a22; color: white; font-weight: bold;"
                                             " border: 1px solid #d86a70; border-radius: 12px; }"));
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setFixedSize(110, 50);
    _close_button = close;
    panel->addWidget(start);
    panel->addWidget(close);
    // The cast is unchecked: parent must already have a QVBoxLayout, as the constructor ensures.
    static_cast<QVBoxLayout*>(parent->layout())->addLayout(panel);

    connect(_private_toggle, &QCheckBox::toggled, this, &MapSelectModal::on_private_toggled);
    connect(copy, &QPushButton::clicked, this, &MapSelectModal::on_copy_pressed);
    // Plays the remembered map, which is DEFAULT_MAP until choose() has run. As in choose(), the
    // window is hidden first, so it is already gone when the receivers of map_chosen run.
    connect(start, &QPushButton::clicked, this, [this] {
        lobby_play_click();
        hide();
        emit map_chosen(_selected_modal_map_id, code_to_hand_on());
    });
    // Closing emits nothing and resets nothing here: the switch, the code and the remembered map
    // keep their values.
    connect(close, &QPushButton::clicked, this, [this] {
        lobby_play_click();
        hide();
    });
}

bool MapSelectModal::is_private() const
{
    return _private_toggle && _private_toggle->isChecked();
}

QString MapSelectModal::code_to_hand_on() const
{
    // An empty string is what marks a public match; MatchPrepModal tests its own invite code in
    // the same way.
    return is_private() ? _current_create_invite_code : QString();
}

void MapSelectModal::choose(const QString& map_name)
{
    lobby_play_click();
    // Stored before the signal goes out, so a receiver that asks selected_map_id() already gets
    // the new map.
    _selected_modal_map_id = map_name;
    hide();
    emit map_chosen(map_name, code_to_hand_on());
}

void MapSelectModal::on_private_toggled(bool on)
{
    lobby_play_click();
    if (on) {
        // A code that the caller's string already holds is shown again rather than replaced, so
        // one that was given to friends stays the same.
        if (_current_create_invite_code.isEmpty()) {
            _current_create_invite_code = _generate_4digit_code();
        }
        _code_label->setText(QStringLiteral("KOD: ") + _current_create_invite_code);
        _code_box->show();
    } else {
        _code_box->hide();
        // Clears the caller's string too, through the reference. Switching off and on again
        // therefore makes a new code, and the previous one is lost.
        _current_create_invite_code.clear();
    }
    apply_public_private_texts();
}

void MapSelectModal::apply_public_private_texts()
{
    // The check box changes its state before it emits toggled, so this reads the new state when
    // called from on_private_toggled.
    const bool on = is_private();
    _hint->setText(on ? lobby_pick(PRIVATE_HINT_TR, PRIVATE_HINT_EN) : lobby_pick(PUBLIC_HINT_TR, PUBLIC_HINT_EN));
    ButtonCaption::set(_start_button, on ? lobby_pick(QStringLiteral("ÖZEL ODAYI BAŞLAT!"),
                                                      QStringLiteral("START PRIVATE ROOM!"))
                                         : lobby_pick(QStringLiteral("OYUNU BAŞLAT!"), QStringLiteral("START GAME!")));
}

void MapSelectModal::on_copy_pressed()
{
    // With no code there is nothing to copy, so the clipboard keeps its content and no
    // confirmation appears.
    if (_current_create_invite_code.isEmpty()) {
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(_current_create_invite_code);
    }
    _copy_confirmation->show();
    if (SceneTree* tree = SceneTree::get()) {
        // One timer per run of presses: the confirmation hides 1.8 s after the first of them.
        if (!_copy_confirmation->property("pending").toBool()) {
            // The mark lives on the label itself. A second press one second after the first finds
            // it set and starts no timer; a press after the label has gone starts a new run.
            _copy_confirmation->setProperty("pending", true);
            tree->create_timer(COPY_CONFIRMATION_SECONDS, _copy_confirmation, [label = _copy_confirmation] {
                // Without this reset, later presses would start no timer and the confirmation
                // would stay on screen.
                label->setProperty("pending", false);
                label->hide();
            });
        }
    }
}

// Finds a card by the object name that MapCard gave itself. The comparison is case-sensitive, and
// an unknown name gives null, which select_button and preview_button pass on.
QWidget* MapSelectModal::map_card(const QString& name) const
{
    for (QWidget* c : _cards) {
        if (c->objectName() == QStringLiteral("MapCard_") + QString(name).remove(u' ')) {
            return c;
        }
    }
    return nullptr;
}

QAbstractButton* MapSelectModal::select_button(const QString& name) const
{
    QWidget* c = map_card(name);
    // The search starts from one card because the buttons have the same object names on each of
    // them.
    return c ? c->findChild<QAbstractButton*>(QStringLiteral("SelectButton")) : nullptr;
}

QAbstractButton* MapSelectModal::preview_button(const QString& name) const
{
    QWidget* c = map_card(name);
    return c ? c->findChild<QAbstractButton*>(QStringLiteral("PreviewButton")) : nullptr;
}

bool MapSelectModal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // A watched object without the property yields a null pointer, and the cast of null is
        // null, so it is skipped here.
        if (auto* panel = qobject_cast<QWidget*>(watched->property("details_panel").value<QObject*>())) {
            panel->setVisible(event->type() == QEvent::Enter);
        }
    }
    // The event is still passed on, so the button keeps its normal hover behaviour.
    return LobbyModal::eventFilter(watched, event);
}
