/*
 * Replaces a button's own text with a row of child labels. Each builder returns early on a null
 * button, has fresh_row clear what an earlier build left, then adds its icon and texts to the new
 * row. The object names set here are the link between building and looking up, since part and
 * label_of search by name. All state lives in the button, so after a rebuild the pointers from the
 * earlier build must be dropped.
 */
#include "lobby/store/StoreButtons.h"

#include "lobby/store/StoreRules.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

const QString CLOCK_ICON = QStringLiteral(":/assets/ui/clock_icon.svg");
const QString COIN_ICON = QStringLiteral(":/assets/ui/coin_icon.png");

// Keeps a button at least as wide as the row it shows, never narrower than the width it was first
// given. The row's texts are measured only once the screen's style sheets have set their fonts, so
// the button is widened whenever its layout asks again.
class FitToRow : public QObject {
public:
    // The button is the parent, so the filter dies with it. The floor is read once, before this
    // filter widens anything, so a row that was once wide does not keep the button wide for good.
    explicit FitToRow(QAbstractButton* btn) : QObject(btn), _button(btn), _least_width(btn->minimumWidth())
    {
        btn->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // With a floor of 90, a row needing 120 sets the minimum to 120, and a later row needing
        // 70 brings it back to 90.
        if (watched == _button && event->type() == QEvent::LayoutRequest && _button->layout()) {
            _button->setMinimumWidth(std::max(_least_width, _button->layout()->minimumSize().width()));
        }
        return false;
    }

private:
    QAbstractButton* _button;
    int _least_width;
};

// Empties the button and gives it one row, centred, that every press passes through.
QWidget* fresh_row(QAbstractButton* btn, const char* name)
{
    if (btn->findChild<FitToRow*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        new FitToRow(btn);
    }
    for (QWidget* child : btn->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
        // deleteLater frees the child only once control is back in the event loop. Detaching it
        // now keeps part from finding the old label by name in the meantime.
        child->setParent(nullptr);
    }
    // A widget holds one layout at a time, so the old one must go before the new QHBoxLayout is
    // built on the button. With no earlier layout this deletes null, which does nothing.
    delete btn->layout();
    btn->setText(QString());
    auto* fill = new QHBoxLayout(btn);
    fill->setContentsMargins(4, 0, 4, 0);
    auto* row = new QWidget(btn);
    row->setObjectName(QString::fromLatin1(name));
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->setAlignment(Qt::AlignCenter);
    fill->addWidget(row, 1);
    return row;
}

// The row must already have its layout, as it does after fresh_row. Labels are appended, so the
// order of calls is their order in the row.
QLabel* text_label(QWidget* row, const char* name, const QString& text, const QString& style)
{
    auto* label = new QLabel(text, row);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(style);
    row->layout()->addWidget(label);
    return label;
}

QLabel* icon_label(QWidget* row, const char* name, const QPixmap& pixmap, int side)
{
    auto* icon = new QLabel(row);
    icon->setObjectName(QString::fromLatin1(name));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setFixedSize(side, side);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    // A 40 by 20 picture with side 20 becomes 20 by 10, centred in the square label and not
    // stretched.
    icon->setPixmap(pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    row->layout()->addWidget(icon);
    return icon;
}

// The packaged coin, or a plain gold disc when the program ships none.
QPixmap coin_pixmap()
{
    QPixmap coin(COIN_ICON);
    if (!coin.isNull()) {
        return coin;
    }
    QPixmap disc(40, 40);
    disc.fill(Qt::transparent);
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 3 px pen straddles the ellipse's edge, so it paints from 0.5 to 39.5 and stays within
    // the 40 px picture.
    painter.setPen(QPen(QColor(176, 120, 20), 3));
    painter.setBrush(QColor(255, 200, 50));
    painter.drawEllipse(QRectF(2, 2, 36, 36));
    painter.setPen(QPen(QColor(255, 235, 140), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(10, 10, 20, 20));
    return disc;
}

}  // namespace

void StoreButtons::_setup_equip_button_ui(QAbstractButton* btn, const QString& text_val, const QString& expires_at_str,
                                          bool is_tr)
{
    if (!btn) {
        return;
    }
    QWidget* row = fresh_row(btn, "EquipContentHBox");
    if (QFile::exists(CLOCK_ICON)) {
        icon_label(row, "ClockIcon", QPixmap(CLOCK_ICON), 16);
    }
    text_label(row, "EquipLabel", text_val,
               QStringLiteral("QLabel { color: white; font-size: 12pt; font-weight: 700; background: transparent;"
                              " border: none; }"));
    // The formatted date decides the tooltip, not expires_at_str, so a text that formats to
    // nothing also gets the one-week wording.
    const QString date = StoreRules::format_expiration_date(expires_at_str);
    btn->setToolTip(!date.isEmpty()
                        ? (is_tr ? QStringLiteral("Son kullanım tarihi : ") : QStringLiteral("Expiration date : ")) + date
                        : (is_tr ? QStringLiteral("1 Hafta Kullanım Süreli") : QStringLiteral("1 Week Expiration")));
}

// A null button gives parts whose pointers are all null. Otherwise the button owns the widgets,
// and the caller must not delete them.
StoreButtons::CoinParts StoreButtons::_setup_coin_button_ui(QAbstractButton* btn, int price_coins)
{
    CoinParts parts;
    if (!btn) {
        return parts;
    }
    parts.hbox = fresh_row(btn, "CoinContentHBox");
    parts.icon = icon_label(parts.hbox, "CoinIcon", coin_pixmap(), 20);
    parts.label = text_label(parts.hbox, "CoinLabel", QString::number(price_coins),
                             QStringLiteral("QLabel { color: rgb(255,235,128); font-size: 13pt; font-weight: 700;"
                                            " background: transparent; border: none; }"));
    return parts;
}

StoreButtons::AdParts StoreButtons::_setup_ad_button_ui(QAbstractButton* btn, int watched_ads, int req_ads, bool is_tr)
{
    AdParts parts;
    if (!btn) {
        return parts;
    }
    parts.hbox = fresh_row(btn, "AdContentHBox");
    parts.hbox->layout()->setSpacing(4);
    parts.badge = text_label(parts.hbox, "AdBadge", QStringLiteral("▶ AD"),
                             QStringLiteral("QLabel { color: rgb(170,240,255); font-size: 9pt; font-weight: 800;"
                                            " background: rgb(10,30,70); border: 1px solid rgb(120,190,255);"
                                            " border-radius: 4px; padding: 0 2px; }"));
    parts.label = text_label(parts.hbox, "AdLabel", StoreRules::ad_progress_text(watched_ads, req_ads, is_tr),
                             QStringLiteral("QLabel { color: white; font-size: 13pt; font-weight: 700;"
                                            " background: transparent; border: none; }"));
    return parts;
}

// The search goes through all descendants, because the labels sit inside the row and not directly
// under the button.
QLabel* StoreButtons::part(QAbstractButton* btn, const char* name)
{
    return btn ? btn->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
}

// Each builder empties the button first, so at most one of the three names is present and their
// order does not matter. A null button ends in nullptr through part.
QLabel* StoreButtons::label_of(QAbstractButton* btn)
{
    for (const char* name : {"EquipLabel", "CoinLabel", "AdLabel"}) {
        if (QLabel* label = part(btn, name)) {
            return label;
        }
    }
    return nullptr;
}
