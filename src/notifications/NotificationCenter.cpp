/*
 * Draws a dimmed, full-widget overlay with a card in its middle that lists notification records,
 * each with a button that passes its record to the owner's callback. The fixed parts are built
 * once, while the rows are thrown away and made anew from the list source on every opening and on
 * a language change while open. Opening and closing are fades that share one tween handle and a
 * closing flag, so either can interrupt the other. The texts come in Turkish or English, chosen
 * again whenever captions or rows are written.
 */
#include "notifications/NotificationCenter.h"

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "notifications/NotificationRecord.h"
#include "ui/LocaleManager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Without a locale manager the answer is Turkish; with one, any language other than "tr" gets the
// English texts.
bool is_turkish()
{
    const LocaleManager* locale = LocaleManager::get();
    return locale == nullptr || locale->current_lang() == QLatin1String("tr");
}

QString pick(bool turkish, const char* tr, const char* en)
{
    // The literals hold non-ASCII letters such as "İ", so they are decoded explicitly as UTF-8.
    return QString::fromUtf8(turkish ? tr : en);
}

// The object name is what ties the label to its rule in the style sheet set in build().
QLabel* plain_label(const QString& object_name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(object_name);
    // Server texts are shown as they are: never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

NotificationCenter::NotificationCenter(const QPixmap& logo, ListSource list, Action on_action, QWidget* parent)
    : QWidget(parent), _list(std::move(list)), _on_action(std::move(on_action))
{
    setObjectName(QStringLiteral("NotificationCenter"));
    build(logo);
    // Needs the labels and the close button that build() has just created.
    apply_captions();
    hide();
    if (LocaleManager* locale = LocaleManager::get()) {
        // Passing this as the context ends the connection with the widget. A closed centre
        // refreshes only its captions, since open_center() makes the rows again anyway.
        connect(locale, &LocaleManager::language_changed, this, [this] {
            apply_captions();
            if (is_open()) {
                rebuild_list();
            }
        });
    }
}

void NotificationCenter::build(const QPixmap& logo)
{
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    _card = new QFrame(this);
    _card->setObjectName(QStringLiteral("CenterCard"));
    _card->setMinimumSize(CARD_MIN_WIDTH, CARD_MIN_HEIGHT);
    outer->addWidget(_card, 0, Qt::AlignCenter);
    // Set on the centre itself, so it also reaches rows created later. The #EntryButton rule is
    // more specific than the general QPushButton one and therefore wins for the row buttons.
    setStyleSheet(QStringLiteral(
        "#CenterCard { background: #0b1d3a; border: 2px solid #48d8ff; border-radius: 22px; }"
        "#CenterTitle { color: white; font-size: 22px; font-weight: bold; }"
        "#CenterSubtitle { color: #9fc3ea; font-size: 13px; }"
        "#Separator { background: #2a4f80; }"
        "#EntryList, #EntryScroll { background: transparent; border: none; }"
        "QPushButton { background: #1c3558; color: white; border: 1px solid #3b5f8f; border-radius: 10px; }"
        "#EntryButton { background: #ffd23f; color: #1a1a1a; border: none; font-weight: bold; }"
        "#EntryTitle { color: white; font-size: 15px; font-weight: bold; }"
        "#EntryMessage { color: #c9dcf5; font-size: 13px; }"));

    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(22, 18, 22, 18);
    auto* header = new QHBoxLayout();
    auto* logo_label = new QLabel(_card);
    logo_label->setFixedSize(98, 76);
    logo_label->setAlignment(Qt::AlignCenter);
    // The label keeps its fixed size even without a logo, so the titles stay in place. The aspect
    // ratio is kept: a 196x76 logo is shown at 98x38.
    if (!logo.isNull()) {
        logo_label->setPixmap(logo.scaled(98, 76, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    header->addWidget(logo_label);
    auto* titles = new QVBoxLayout();
    _title = plain_label(QStringLiteral("CenterTitle"), _card);
    _subtitle = plain_label(QStringLiteral("CenterSubtitle"), _card);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    header->addLayout(titles, 1);
    _corner_close_button = new QPushButton(QStringLiteral("✕"), _card);
    _corner_close_button->setObjectName(QStringLiteral("CornerCloseButton"));
    _corner_close_button->setFixedSize(36, 36);
    header->addWidget(_corner_close_button, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* separator = new QFrame(_card);
    separator->setObjectName(QStringLiteral("Separator"));
    separator->setFixedHeight(1);
    column->addWidget(separator);

    auto* scroll = new QScrollArea(_card);
    scroll->setObjectName(QStringLiteral("EntryScroll"));
    // Lets the row container follow the viewport's width, so long messages wrap instead of running
    // out of sight where no horizontal bar could reach them.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; the scroll area takes ownership in setWidget() below.
    _entries = new QWidget();
    _entries->setObjectName(QStringLiteral("EntryList"));
    _entries_layout = new QVBoxLayout(_entries);
    _entries_layout->setSpacing(10);
    _entries_layout->setContentsMargins(0, 4, 6, 4);
    // This stretch must stay the last item: it pushes the rows to the top, and rebuild_list()
    // counts on it being there.
    _entries_layout->addStretch(1);
    scroll->setWidget(_entries);
    column->addWidget(scroll, 1);

    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    _close_button = new QPushButton(_card);
    _close_button->setObjectName(QStringLiteral("CloseButton"));
    _close_button->setFixedSize(130, 40);
    bottom->addWidget(_close_button);
    column->addLayout(bottom);

    connect(_corner_close_button, &QPushButton::clicked, this, [this] { close_center(); });
    connect(_close_button, &QPushButton::clicked, this, [this] { close_center(); });
}

void NotificationCenter::apply_captions()
{
    const bool tr = is_turkish();
    _title->setText(pick(tr, "BİLDİRİM MERKEZİ", "NOTIFICATION CENTER"));
    _subtitle->setText(pick(tr, "Yeni kurulan oyunlar, eklenen haritalar ve savaş çağrıları",
                            "Newly created matches, added maps, and arena battle calls"));
    _close_button->setText(pick(tr, "Kapat", "Close"));
}

// A centre that is fading out is still visible but already counts as closed.
bool NotificationCenter::is_open() const
{
    return isVisible() && !_closing;
}

void NotificationCenter::open_center()
{
    // The rows are refreshed on every opening, as nothing here updates them when the list itself
    // changes.
    rebuild_list();
    // A fade-out still running would go on lowering the opacity and hide the centre at its end.
    if (_fade) {
        _fade->kill();
    }
    // Cleared here as well as in the fade-out's callback, because opening may cut that fade short.
    _closing = false;
    // Set before show(), so the centre does not flash at full opacity before the fade starts.
    TransformEffect::of(this)->set_opacity(0.0);
    show();
    Tween* tween = SceneTree::get()->create_tween(this, ProcessMode::Always);
    tween->tween_property(TransformEffect::of(this), "opacity", 1.0, FADE_IN_SECONDS);
    _fade = tween;
}

void NotificationCenter::close_center()
{
    // A second close during the fade-out changes nothing, so repeated clicks do not restart the
    // fade.
    if (!isVisible() || _closing) {
        return;
    }
    if (_fade) {
        _fade->kill();
    }
    _closing = true;
    Tween* tween = SceneTree::get()->create_tween(this, ProcessMode::Always);
    tween->tween_property(TransformEffect::of(this), "opacity", 0.0, FADE_OUT_SECONDS);
    // Hiding waits for the end of the fade; until then the centre stays visible and goes on taking
    // mouse input.
    tween->tween_callback([this] {
        _closing = false;
        hide();
    });
    _fade = tween;
}

void NotificationCenter::rebuild_list()
{
    // Stops at one item, the trailing stretch: with three rows the count is 4 and the loop runs
    // three times. takeAt() hands over the layout item, and deleting that does not delete its
    // widget, so both are deleted.
    while (_entries_layout->count() > 1) {
        QLayoutItem* item = _entries_layout->takeAt(0);
        delete item->widget();
        delete item;
    }
    const bool tr = is_turkish();
    int row = 0;
    for (const JsonValue& record : _list()) {
        QWidget* entry = make_entry(record, tr);
        // Inserting at the running index keeps the source's order and the stretch last: two rows
        // take indexes 0 and 1, and the stretch moves to 2.
        _entries_layout->insertWidget(row++, entry);
        // A child added to a shown window stays hidden until shown itself.
        entry->show();
    }
}

// Builds one row, owned by the row container. Only the new-map category gets the map colour and
// caption; every other category, or none, is presented as a match to join.
QWidget* NotificationCenter::make_entry(const JsonValue& record, bool turkish)
{
    const bool is_map = NotificationRecord::text(record, "category") == QLatin1String(NotificationRecord::CATEGORY_NEW_MAP);
    auto* entry = new QFrame(_entries);
    entry->setObjectName(QStringLiteral("Entry"));
    const QString border = is_map ? QColor::fromRgbF(0.32f, 0.96f, 0.68f).name() : QColor::fromRgbF(0.3f, 0.85f, 1.0f).name();
    // The single argument replaces both %1 places, so the outline and the thicker left edge share
    // one colour.
    entry->setStyleSheet(QStringLiteral("#Entry { background: #10284d; border: 1px solid %1; border-left: 2px solid %1; "
                                        "border-radius: 14px; }")
                             .arg(border));
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(14, 10, 12, 10);
    auto* texts = new QVBoxLayout();
    QLabel* title = plain_label(QStringLiteral("EntryTitle"), entry);
    title->setText(NotificationRecord::text(record, turkish ? "titleTr" : "titleEn"));
    QLabel* message = plain_label(QStringLiteral("EntryMessage"), entry);
    message->setWordWrap(true);
    message->setText(NotificationRecord::text(record, turkish ? "messageTr" : "messageEn"));
    texts->addWidget(title);
    texts->addWidget(message);
    row->addLayout(texts, 1);
    auto* button = new QPushButton(is_map ? pick(turkish, "HARİTAYI AÇ", "EXPLORE MAP")
                                          : pick(turkish, "OYUNA KATIL", "JOIN MATCH"),
                                   entry);
    button->setObjectName(QStringLiteral("EntryButton"));
    button->setFixedSize(138, 38);
    row->addWidget(button, 0, Qt::AlignVCenter);
    // The copy made at this rebuild: a later change to the list does not change what it does.
    connect(button, &QPushButton::clicked, this, [this, record] {
        // The callback may be empty, in which case the press does nothing. The centre does not
        // close itself here; that is left to the callback.
        if (_on_action) {
            _on_action(record);
        }
    });
    return entry;
}

// Returns the row buttons from top to bottom. The pointers last only until the next
// rebuild_list(), which deletes the rows.
QList<QPushButton*> NotificationCenter::entry_buttons() const
{
    QList<QPushButton*> buttons;
    for (int i = 0; i < _entries_layout->count(); ++i) {
        // The stretch has no widget and is skipped here.
        if (QWidget* entry = _entries_layout->itemAt(i)->widget()) {
            buttons.append(entry->findChild<QPushButton*>(QStringLiteral("EntryButton")));
        }
    }
    return buttons;
}

void NotificationCenter::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // At 0.8 alpha the scene beneath still shows through faintly; the card is a child widget and
    // is painted over this.
    painter.fillRect(rect(), QColor::fromRgbF(0.02f, 0.06f, 0.12f, 0.8f));
}

// The backdrop takes every press so that nothing beneath can be used; it does nothing itself.
void NotificationCenter::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void NotificationCenter::mouseReleaseEvent(QMouseEvent* event)
{
    // Accepted like the press, so the release does not travel on to the parent widget.
    event->accept();
}

void NotificationCenter::wheelEvent(QWheelEvent* event)
{
    // QWidget ignores wheel events by default and they pass to the parent, so without this,
    // scrolling over the backdrop could move something beneath it.
    event->accept();
}
