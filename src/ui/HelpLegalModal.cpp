/*
 * Loads the window's widgets from a layout, finds them by path and fills them with the text of the
 * current tab and language. Opening the window or pressing a tab runs _switch_tab, which sets the
 * tab and lets _update_content write all words; a language change calls _update_content alone. The
 * texts come from HelpLegalDocuments by way of document_for, and the deletion button builds a mail
 * link from the player's names. _current_tab is the state these paths share.
 */
#include "ui/HelpLegalModal.h"

#include "engine/TransformEffect.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/NodePath.h"
#include "engine/os/Log.h"
#include "network/NetworkManager.h"
#include "ui/ButtonCaption.h"
#include "ui/HelpLegalDocuments.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#ifndef KELVORA_SUPPORT_EMAIL
// Used only when the build defines no address. A build that does define one has to give it as a
// quoted string, because support_email() passes the macro to QStringLiteral.
#define KELVORA_SUPPORT_EMAIL "support@kelvora.example"
#endif

namespace {

// Node paths below start from here, so they have to follow the nesting in the layout; a renamed
// container breaks every lookup at once.
const QString BASE = QStringLiteral("CenterContainer/Card/Margin/VBox/");
const QColor BACKDROP_COLOR(2, 10, 24, 185);

struct TabCaption {
    const char* node;
    QString tr;
    QString en;
};

// The position in this table is the tab number that open(), _switch_tab and document_for use, so
// reordering entries means changing those numbers too. The captions carry a single "&";
// ButtonCaption doubles it when they are set.
const TabCaption TABS[HelpLegalModal::TAB_COUNT] = {
    {"TabNavHBox/TabFaqBtn", QStringLiteral("SSS / Rehber"), QStringLiteral("FAQ / Guide")},
    {"TabNavHBox/TabPrivacyBtn", QStringLiteral("Gizlilik Politikası"), QStringLiteral("Privacy Policy")},
    {"TabNavHBox/TabTermsBtn", QStringLiteral("Kullanım Şartları"), QStringLiteral("Terms of Service")},
    {"TabNavHBox/TabDataBtn", QStringLiteral("Veri & Hesap Silme"), QStringLiteral("Data & Deletion")},
};

bool is_turkish()
{
    LocaleManager* locale = LocaleManager::get();
    // Without a LocaleManager the window falls back to Turkish.
    return !locale || locale->current_lang() == QLatin1String("tr");
}

QString pick(bool is_tr, const QString& tr, const QString& en)
{
    return is_tr ? tr : en;
}

// The player's names as the deletion mail quotes them, read at the moment of the press.
struct PlayerNames {
    QString nickname;
    QString player_id;
};

PlayerNames current_player_names()
{
    const NetworkManager* network = NetworkManager::get();
    // Without a NetworkManager both names are empty, and the mail is still prepared with blanks in
    // their place.
    return network ? PlayerNames{network->nickname(), network->player_id()} : PlayerNames{};
}

// A URI component: UTF-8, every byte but letters, digits and "-_.~" percent-encoded.
QByteArray uri_component(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

}  // namespace

HelpLegalModal::HelpLegalModal(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpLegalModal"));
    // Mouse events that neither a child nor this window takes, such as a release on the backdrop,
    // stop here instead of going on to the parent.
    setAttribute(Qt::WA_NoMousePropagation);

    _layout_root = LayoutLoader::load(QString::fromLatin1(LAYOUT_PATH), this);
    if (!_layout_root) {
        return;
    }
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(_layout_root);

    const auto node = [this](const QString& path) { return NodePath::find(_layout_root, BASE + path); };
    // qobject_cast gives null for a node of another class, so the check further down catches a
    // wrong type as well as a missing node.
    _title = qobject_cast<QLabel*>(node(QStringLiteral("HeaderRow/Title")));
    _close_header_btn = qobject_cast<QAbstractButton*>(node(QStringLiteral("HeaderRow/CloseHeaderBtn")));
    for (int i = 0; i < TAB_COUNT; ++i) {
        _tabs[i] = qobject_cast<QAbstractButton*>(node(QString::fromLatin1(TABS[i].node)));
    }
    _scroll = qobject_cast<QScrollArea*>(node(QStringLiteral("ContentPanel/ScrollContainer")));
    _content = qobject_cast<QLabel*>(node(QStringLiteral("ContentPanel/ScrollContainer/ContentMargin/ContentText")));
    _support_label = qobject_cast<QLabel*>(node(QStringLiteral("BottomBar/SupportLabel")));
    _close_btn = qobject_cast<QAbstractButton*>(node(QStringLiteral("BottomBar/CloseBtn")));
    _delete_request_btn = qobject_cast<QAbstractButton*>(node(QStringLiteral("BottomBar/DeleteRequestBtn")));

    const bool complete = _title && _close_header_btn && _scroll && _content && _support_label && _close_btn
                          && _delete_request_btn
                          && std::all_of(std::begin(_tabs), std::end(_tabs), [](auto* tab) { return tab; });
    if (!complete) {
        Log::warning(QStringLiteral("[HelpLegalModal] The window's layout lacks required nodes."));
        return;
    }
    // Set outright, so that Qt does not have to guess from the text whether to_html's result is
    // rich text.
    _content->setTextFormat(Qt::RichText);

    connect(_close_header_btn, &QAbstractButton::clicked, this, &HelpLegalModal::close);
    connect(_close_btn, &QAbstractButton::clicked, this, &HelpLegalModal::close);
    for (int i = 0; i < TAB_COUNT; ++i) {
        // The index is captured by value: the loop variable is gone by the time a tab is clicked.
        connect(_tabs[i], &QAbstractButton::clicked, this, [this, i] { _switch_tab(i); });
    }
    connect(_delete_request_btn, &QAbstractButton::clicked, this, &HelpLegalModal::_on_delete_request_pressed);
    if (LocaleManager* locale = LocaleManager::get()) {
        _lang_connection = connect(locale, &LocaleManager::language_changed, this, &HelpLegalModal::_on_lang_changed);
    }
    // Fills in the texts of the first tab without showing the window.
    _switch_tab(0);
}

HelpLegalModal::~HelpLegalModal()
{
    // ~QObject would drop the connection too, but only after this class's own part is gone; here
    // it ends while the members still exist. A connection that was never made is simply ignored.
    disconnect(_lang_connection);
}

void HelpLegalModal::register_layout_class()
{
    // Several screens may call this; the check keeps the class registered once.
    if (!LayoutLoader::has_widget_class(QStringLiteral("HelpLegalModal"))) {
        LayoutLoader::register_widget_class(QStringLiteral("HelpLegalModal"),
                                            [](QWidget* parent) { return new HelpLegalModal(parent); });
    }
}

QString HelpLegalModal::support_email()
{
    // The environment is read on each call and wins over the build's address. A variable that is
    // set but empty counts as not set.
    const QString configured = qEnvironmentVariable("KELVORA_SUPPORT_EMAIL");
    return configured.isEmpty() ? QStringLiteral(KELVORA_SUPPORT_EMAIL) : configured;
}

void HelpLegalModal::open(int tab_idx)
{
    show();
    raise();
    _switch_tab(tab_idx);
}

// Hides QWidget::close(), which is not virtual: a call through a QWidget pointer runs Qt's version
// and emits no closed signal.
void HelpLegalModal::close()
{
    hide();
    emit closed();
}

void HelpLegalModal::_switch_tab(int tab_idx)
{
    // Numbers out of range go to the nearest tab: -1 opens the guide, 7 the deletion rules.
    _current_tab = std::clamp(tab_idx, 0, TAB_COUNT - 1);
    if (!_content) {
        return;
    }
    for (int i = 0; i < TAB_COUNT; ++i) {
        TransformEffect::of(_tabs[i])->set_modulate(i == _current_tab ? ACTIVE_TAB_TINT : INACTIVE_TAB_TINT);
    }
    // Shown on the privacy and deletion tabs, the two whose documents tell the reader to press it.
    _delete_request_btn->setVisible(_current_tab == 1 || _current_tab == 3);
    _update_content();
    // A newly chosen tab starts at its top, even after the previous one was scrolled down.
    _scroll->verticalScrollBar()->setValue(0);
}

void HelpLegalModal::_update_content()
{
    if (!_content) {
        return;
    }
    const bool is_tr = is_turkish();
    _title->setText(pick(is_tr, QStringLiteral("YARDIM & YASAL BİLGİLER"), QStringLiteral("HELP & LEGAL COMPLIANCE")));
    for (int i = 0; i < TAB_COUNT; ++i) {
        ButtonCaption::set(_tabs[i], pick(is_tr, TABS[i].tr, TABS[i].en));
    }
    _support_label->setText(pick(is_tr, QStringLiteral("Destek: "), QStringLiteral("Support: ")) + support_email());
    ButtonCaption::set(_close_btn, pick(is_tr, QStringLiteral("Kapat"), QStringLiteral("Close")));
    ButtonCaption::set(_delete_request_btn, pick(is_tr, QStringLiteral("Veri Silme Talebi"), QStringLiteral("Request Deletion")));
    _content->setText(HelpLegalDocuments::to_html(document_for(_current_tab, is_tr)));
}

void HelpLegalModal::_on_lang_changed(const QString& /*new_lang*/)
{
    // The tab and the scroll position stay; only the words change.
    _update_content();
}

QUrl HelpLegalModal::deletion_mail_link(bool is_tr, const QString& nickname, const QString& player_id)
{
    const QString subject = pick(is_tr, QStringLiteral("Kelvora - Hesap ve Veri Silme Talebi"),
                                 QStringLiteral("Kelvora - Account and Data Deletion Request"));
    // Line breaks and the names stay raw here and are encoded once below: "\\n" becomes "%0A", and
    // a nickname "A&body=x" becomes "A%26body%3Dx", which stays inside the body.
    const QString body =
        is_tr ? QStringLiteral("Merhaba Kelvora Ekibi,\n\nAşağıdaki bilgilerle ilişkili oyuncu hesabımın ve "
                               "verilerimin tamamen silinmesini talep ediyorum:\n\nOyuncu Takma Adı: ")
                    + nickname + QStringLiteral("\nOyuncu ID: ") + player_id + QStringLiteral("\n\nTeşekkürler.")
              : QStringLiteral("Hello Kelvora Team,\n\nI request the permanent deletion of my account and all "
                               "associated gameplay data:\n\nNickname: ")
                    + nickname + QStringLiteral("\nPlayer ID: ") + player_id + QStringLiteral("\n\nThank you.");
    // The address is a setting; the subject and the body carry the player's own text, so both are
    // encoded as URI components and can never add a field of their own to the link.
    const QByteArray link = "mailto:" + uri_component(support_email()).replace("%40", "@") + "?subject="
                            + uri_component(subject) + "&body=" + uri_component(body);
    // The bytes are encoded already, so fromEncoded takes them as they are; building the URL from
    // plain text could treat the percent signs differently. The "@" of the address was put back
    // above to keep it readable.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

void HelpLegalModal::_on_delete_request_pressed()
{
    const PlayerNames names = current_player_names();
    // Opens the prepared mail in the system's mail program; sending it is left to the player.
    QDesktopServices::openUrl(deletion_mail_link(is_turkish(), names.nickname, names.player_id));
}

QString HelpLegalModal::_get_faq_text(bool is_tr) const
{
    return HelpLegalDocuments::faq(is_tr, support_email());
}

QString HelpLegalModal::_get_privacy_text(bool is_tr) const
{
    return HelpLegalDocuments::privacy(is_tr, support_email());
}

QString HelpLegalModal::_get_terms_text(bool is_tr) const
{
    return HelpLegalDocuments::terms(is_tr, support_email());
}

QString HelpLegalModal::_get_data_deletion_text(bool is_tr) const
{
    return HelpLegalDocuments::data_deletion(is_tr, support_email());
}

QString HelpLegalModal::document_for(int tab_idx, bool is_tr) const
{
    // These numbers follow the order of TABS. The guide is the default, so 0 and any unknown
    // number lead to it.
    switch (tab_idx) {
    case 1:
        return _get_privacy_text(is_tr);
    case 2:
        return _get_terms_text(is_tr);
    case 3:
        return _get_data_deletion_text(is_tr);
    default:
        return _get_faq_text(is_tr);
    }
}

void HelpLegalModal::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The colour is partly transparent, so the screen behind shows through darkened. The children
    // are painted afterwards, on top of it.
    painter.fillRect(rect(), BACKDROP_COLOR);
}

void HelpLegalModal::mousePressEvent(QMouseEvent* event)
{
    // The dimmed backdrop takes every press, so nothing behind the window reacts.
    event->accept();
}
