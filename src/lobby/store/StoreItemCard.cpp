/*
 * Builds one store card from an item record: a name row, a picture square with a loading layer
 * over it, and an empty action row beneath. The constructor lays these out once and starts the
 * loading pulse; StorePage then fills the action row, sets the border for the item's state and
 * kills the pulse when it comes to load the picture. A later set_item changes the kept record, but
 * not the name or description drawn here.
 */
#include "lobby/store/StoreItemCard.h"

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "lobby/LobbyModal.h"
#include "ui/ElidedLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The name is cut with "…" past this width.
constexpr int NAME_WIDTH = 136;
// One half of the pulse: 0.65 s down to opacity 0.35 and 0.65 s back to 1.0, so one breath takes
// 1.3 s.
constexpr double PULSE_SECONDS = 0.65;

QLabel* plain_label(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from reading a caption that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

StoreItemCard::StoreItemCard(const Json::JsonValue& item, QWidget* parent) : QFrame(parent), _item(item)
{
    _item_id = Json::get_text(item, "itemId");
    setObjectName(QStringLiteral("StoreCard"));
    setProperty("item_id", _item_id);
    setMinimumSize(185, 260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 12);
    column->setSpacing(6);

    auto* header = new QHBoxLayout();
    header->setSpacing(4);
    const QString name = Json::get_text(item, "name", QStringLiteral("Bilinmeyen Ürün"));
    auto* name_label = new ElidedLabel(this);
    name_label->setObjectName(QStringLiteral("NameLabel"));
    name_label->setAlignment(Qt::AlignCenter);
    name_label->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 14pt; font-weight: bold;"
                                             " background: transparent; border: none; }"));
    name_label->setMaximumWidth(NAME_WIDTH);
    // The tooltip carries the whole name, since the label cuts it at NAME_WIDTH.
    name_label->setToolTip(name);
    name_label->set_full_text(name);
    header->addWidget(name_label, 1);
    _name_label = name_label;
    const QString description = Json::get_text(item, "description");
    // Without a description no button is made, and info_button() returns nullptr.
    if (!description.isEmpty()) {
        auto* info = new QPushButton(QStringLiteral("i"), this);
        info->setObjectName(QStringLiteral("InfoButton"));
        info->setFixedSize(22, 22);
        info->setFocusPolicy(Qt::NoFocus);
        info->setToolTip(description);
        // A radius of 11 on a 22 by 22 button makes it round.
        info->setStyleSheet(QStringLiteral("QPushButton { background: rgba(120,190,255,0.25); color: white;"
                                           " border: 1px solid rgba(160,215,255,0.8); border-radius: 11px;"
                                           " font-weight: bold; padding: 0; }"));
        _info_button = info;
        header->addWidget(info);
    }
    column->addLayout(header);

    _picture_area = new QWidget(this);
    _picture_area->setObjectName(QStringLiteral("PictureArea"));
    _picture_area->setFixedSize(PICTURE_SIDE, PICTURE_SIDE);
    auto* stack = new QStackedLayout(_picture_area);
    // StackAll keeps both layers visible at once, which lets the picture fade in while the loading
    // layer fades out; the default mode would show one of them.
    stack->setStackingMode(QStackedLayout::StackAll);
    _picture = new QLabel(_picture_area);
    _picture->setObjectName(QStringLiteral("Picture"));
    _picture->setAlignment(Qt::AlignCenter);
    _picture->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    stack->addWidget(_picture);
    _loading_box = new QWidget(_picture_area);
    _loading_box->setObjectName(QStringLiteral("LoadingBox"));
    _loading_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* loading = new QVBoxLayout(_loading_box);
    loading->setAlignment(Qt::AlignCenter);
    loading->addWidget(plain_label(QStringLiteral("❄\uFE0F"), QStringLiteral("font-size: 28pt; background: transparent;"
                                                                             " border: none;"),
                                   _loading_box));
    loading->addWidget(plain_label(lobby_pick(QStringLiteral("Yükleniyor..."), QStringLiteral("Loading...")),
                                   QStringLiteral("color: rgb(190,220,245); font-size: 12pt; background: transparent;"
                                                  " border: none;"),
                                   _loading_box));
    stack->addWidget(_loading_box);
    // In this mode the current widget is raised, so the loading layer lies over the still empty
    // picture.
    stack->setCurrentWidget(_loading_box);
    column->addWidget(_picture_area, 0, Qt::AlignHCenter);

    _action_box = new QWidget(this);
    _action_box->setObjectName(QStringLiteral("ActionContainer"));
    // The same height as StorePage's action buttons, so the row keeps its place while it is empty.
    _action_box->setMinimumHeight(36);
    _action_box->setStyleSheet(QStringLiteral("#ActionContainer { background: transparent; border: none; }"));
    auto* actions = new QHBoxLayout(_action_box);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    column->addWidget(_action_box);

    // Without a scene tree the layer stands still and loading_pulse() stays null, which
    // StorePage::load_picture tests for.
    if (SceneTree* tree = SceneTree::get()) {
        TransformEffect* look = TransformEffect::of(_loading_box);
        Tween* pulse = tree->create_tween(_loading_box);
        pulse->set_loops(0);
        pulse->set_trans(Tween::Trans::Sine).set_ease(Tween::Ease::InOut);
        pulse->tween_property(look, "opacity", 0.35, PULSE_SECONDS);
        pulse->tween_property(look, "opacity", 1.0, PULSE_SECONDS);
        _loading_pulse = pulse;
    }
}

void StoreItemCard::set_border(const QColor& colour)
{
    setStyleSheet(QStringLiteral("#StoreCard { background: rgba(20,41,71,0.95); border-radius: 14px;"
                                 " border: 2px solid rgba(%1,%2,%3,%4); }")
                      .arg(colour.red())
                      .arg(colour.green())
                      .arg(colour.blue())
                      .arg(colour.alphaF()));
}

// Searches the action box alone, so the info button is not found here. Returns nullptr when the
// card's present state has no such button, as for "AdButton" on an unlocked item.
QAbstractButton* StoreItemCard::button(const QString& name) const
{
    return _action_box->findChild<QAbstractButton*>(name);
}
