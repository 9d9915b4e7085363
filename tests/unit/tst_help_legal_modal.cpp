// The help and legal window: its four tabs in both languages, the tab tints, the deletion button,
// the scroll position, the closing buttons and the prepared deletion mail, reached by clicks.

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/layout/NodePath.h"
#include "engine/os/OsServices.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "network/NetworkManager.h"
#include "support/TempUserData.h"
#include "ui/ButtonCaption.h"
#include "ui/HelpLegalDocuments.h"
#include "ui/HelpLegalModal.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Ends in a slash because `node()` appends a test's path to it directly: "HeaderRow/Title" is
// looked up as "HelpLegalModalLayout/CenterContainer/Card/Margin/VBox/HeaderRow/Title".
const QString BASE = QStringLiteral("CenterContainer/Card/Margin/VBox/");
// In the order of the tab numbers that `open()` takes and `current_tab()` returns: 0 guide, 1
// privacy, 2 terms, 3 deletion. The tab loop pairs a node with its caption by this index.
const QStringList TAB_NODES{"TabNavHBox/TabFaqBtn", "TabNavHBox/TabPrivacyBtn", "TabNavHBox/TabTermsBtn",
                            "TabNavHBox/TabDataBtn"};

}  // namespace

// Receives the links handed to the system's mail application.
class MailCatcher : public QObject {
    Q_OBJECT

public:
    // One entry per call of `open()`, in order of arrival, so the size tells how often a link was
    // handed over.
    QList<QUrl> links;

public slots:
    // Called through the meta-object system by the name "open" given to `setUrlHandler()`. It must
    // stay a slot with this name and a single QUrl parameter, since a mismatch would not show at
    // compile time.
    void open(const QUrl& url) { links << url; }
};

// Qt Test runs `init()` and `cleanup()` around every test function and around every row of its
// `_data` function, so each run starts with a fresh host window and a hidden modal. The tests
// reach the modal's children by node path, click them through the host's native window and then
// read the state back from the widgets.
class TestHelpLegalModal : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void open_shows_the_tab_in_the_current_language_data();
    void open_shows_the_tab_in_the_current_language();
    void tab_click_switches_the_document_from_its_top();
    void language_change_keeps_the_tab_and_the_scroll_position();
    void deletion_request_opens_an_encoded_mail_link_data();
    void deletion_request_opens_an_encoded_mail_link();
    void each_close_button_hides_and_emits_closed_once_data();
    void each_close_button_hides_and_emits_closed_once();
    void documents_follow_one_form_in_both_languages();

private:
    // Takes a path relative to the VBox and the widget type wanted. The lookup starts at the modal
    // on every call, so no widget pointer is kept from one test to the next.
    template <class T>
    T* node(const QString& path) const
    {
        return NodePath::find<T>(_modal, QStringLiteral("HelpLegalModalLayout/") + BASE + path);
    }
    // A left click on the middle of the widget, delivered to the window at that point.
    bool click(QWidget* widget);
    // A phone-sized window, in which the documents scroll.
    void use_small_window()
    {
        // The host has no layout, so the modal gets the new rectangle by hand. Call this before
        // `open()` and let events run afterwards, so that the scroll range is worked out for this
        // size.
        _host->resize(600, 400);
        _modal->setGeometry(_host->rect());
    }
    // The bar's range depends on the window size and the document. The scroll tests therefore
    // check that the maximum is above 0 before they rely on a position.
    QScrollBar* scroll_bar() const
    {
        return node<QScrollArea>(QStringLiteral("ContentPanel/ScrollContainer"))->verticalScrollBar();
    }
    // The label's text as it was set, with any markup in it, which is why the tests look for a
    // title inside it and do not compare the whole.
    QString content() const
    {
        return node<QLabel>(QStringLiteral("ContentPanel/ScrollContainer/ContentMargin/ContentText"))->text();
    }

    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<NetworkManager> _nm;
    std::unique_ptr<LocaleManager> _locale;
    std::unique_ptr<QWidget> _host;
    // Owned by `_host` as its child widget. It is deleted with the host, so it points to nothing
    // valid between `cleanup()` and the next `init()`.
    HelpLegalModal* _modal = nullptr;
};

void TestHelpLegalModal::init()
{
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _user_data = std::make_unique<TempUserData>();
    // Makes Turkish the starting language. The tab click test sets no language and expects the
    // Turkish terms, and the language change test needs a start other than the English it switches
    // to.
    OsServices::set_device_locale_for_tests(QStringLiteral("tr_TR"));
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    _nm = std::make_unique<NetworkManager>();
    LocaleManager::Settings settings;
    settings.country_lookup_base_url.clear();
    _locale = std::make_unique<LocaleManager>(settings);

    _host = std::make_unique<QWidget>();
    _host->resize(1280, 720);
    _modal = new HelpLegalModal(_host.get());
    _modal->setGeometry(_host->rect());
    // A child that was not hidden explicitly would appear together with its parent, and the check
    // that `open()` makes the modal visible would prove nothing.
    _modal->hide();
    _host->show();
    // Clicks go to the host's window handle, which exists once the window has been shown. If the
    // wait fails, Qt Test skips the test function.
    QVERIFY(QTest::qWaitForWindowExposed(_host.get()));
}

// Takes things down in the reverse order of `init()`: the host goes first and takes the modal with
// it, while the locale and network managers are still there. The two process-wide overrides are
// withdrawn last, after their possible users are gone.
void TestHelpLegalModal::cleanup()
{
    _host.reset();
    _locale.reset();
    _nm.reset();
    _tree.reset();
    _user_data.reset();
    OsServices::set_device_locale_for_tests(std::nullopt);
    CredentialStore::set_instance_for_tests(nullptr);
}

// Returns false without clicking if the widget is missing, hidden or covered at its middle.
// Callers wrap it in QVERIFY, so a button the player could not reach fails the test.
bool TestHelpLegalModal::click(QWidget* widget)
{
    if (!widget || !widget->isVisible()) {
        return false;
    }
    // The host is the top-level window, so a position in it is also a position in the native
    // window.
    const QPoint at = widget->mapTo(_host.get(), widget->rect().center());
    // `childAt()` gives the innermost visible child at the point. That may be a part inside the
    // button, which counts as a hit; a widget lying over the button does not.
    QWidget* hit = _host->childAt(at);
    if (hit != widget && !widget->isAncestorOf(hit)) {
        return false;
    }
    // Sent to the native window and not to the widget, so Qt picks the receiver itself, as it does
    // for a real click.
    QTest::mouseClick(_host->windowHandle(), Qt::LeftButton, {}, at);
    return true;
}

// Four tabs in two languages make eight rows. The window title, tab captions, closing caption and
// support line depend on the language alone; the document title and the deletion button's
// visibility change with the tab.
void TestHelpLegalModal::open_shows_the_tab_in_the_current_language_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("delete_caption");
    QTest::addColumn<QString>("support");
    QTest::addColumn<QString>("document_title");
    // True for tabs 1 and 3, privacy and deletion, and false for the guide and the terms.
    QTest::addColumn<bool>("delete_shown");

    // Listed in the order of `TAB_NODES`. A caption can differ from its document's title: the last
    // tab reads "Veri & Hesap Silme", its document "Veri ve Hesap Silme".
    const QStringList tr_tabs{QStringLiteral("SSS / Rehber"), QStringLiteral("Gizlilik Politikası"),
                              QStringLiteral("Kullanım Şartları"), QStringLiteral("Veri & Hesap Silme")};
    const QStringList en_tabs{"FAQ / Guide", "Privacy Policy", "Terms of Service", "Data & Deletion"};
    const QString tr_title = QStringLiteral("YARDIM & YASAL BİLGİLER");
    const QString en_title = QStringLiteral("HELP & LEGAL COMPLIANCE");
    const QString tr_support = QStringLiteral("Destek: support@kelvora.example");
    const QString en_support = QStringLiteral("Support: support@kelvora.example");

    QTest::newRow("tr guide") << "tr" << 0 << tr_title << tr_tabs << "Kapat" << "Veri Silme Talebi" << tr_support
                              << QStringLiteral("Sıkça Sorulan Sorular") << false;
    QTest::newRow("tr privacy") << "tr" << 1 << tr_title << tr_tabs << "Kapat" << "Veri Silme Talebi"
                                << tr_support << QStringLiteral("Gizlilik Politikası") << true;
    QTest::newRow("tr terms") << "tr" << 2 << tr_title << tr_tabs << "Kapat" << "Veri Silme Talebi" << tr_support
                              << QStringLiteral("Kullanım Şartları") << false;
    QTest::newRow("tr deletion") << "tr" << 3 << tr_title << tr_tabs << "Kapat" << "Veri Silme Talebi"
                                 << tr_support << QStringLiteral("Veri ve Hesap Silme") << true;
    QTest::newRow("en guide") << "en" << 0 << en_title << en_tabs << "Close" << "Request Deletion" << en_support
                              << "Frequently Asked Questions" << false;
    QTest::newRow("en privacy") << "en" << 1 << en_title << en_tabs << "Close" << "Request Deletion" << en_support
                                << "Privacy Policy" << true;
    QTest::newRow("en terms") << "en" << 2 << en_title << en_tabs << "Close" << "Request Deletion" << en_support
                              << "Terms of Service" << false;
    QTest::newRow("en deletion") << "en" << 3 << en_title << en_tabs << "Close" << "Request Deletion" << en_support
                                 << "Data and Account Deletion" << true;
}

void TestHelpLegalModal::open_shows_the_tab_in_the_current_language()
{
    QFETCH(QString, lang);
    QFETCH(int, tab);
    QFETCH(QString, title);
    QFETCH(QStringList, tabs);
    QFETCH(QString, close);
    QFETCH(QString, delete_caption);
    QFETCH(QString, support);
    QFETCH(QString, document_title);
    QFETCH(bool, delete_shown);

    // Set while the modal is still hidden, so `open()` has to show the language that is current at
    // that moment.
    _locale->set_language(lang);
    QVERIFY(!_modal->isVisible());
    _modal->open(tab);
    QVERIFY(_modal->isVisible());
    QCOMPARE(_modal->current_tab(), tab);

    QCOMPARE(node<QLabel>("HeaderRow/Title")->text(), title);
    // Goes over all four tabs, so a tint left on a tab that is not selected fails as well. The
    // selected tab has full opacity, the others 0.8.
    for (int i = 0; i < 4; ++i) {
        auto* button = node<QAbstractButton>(TAB_NODES[i]);
        QCOMPARE(ButtonCaption::shown(button), tabs[i]);
        const QColor tint = TransformEffect::of(button)->modulate();
        QCOMPARE(tint, i == tab ? QColor::fromRgbF(0.4f, 0.92f, 1.0f, 1.0f) : QColor::fromRgbF(0.7f, 0.85f, 0.95f, 0.8f));
    }
    QCOMPARE(ButtonCaption::shown(node<QAbstractButton>("BottomBar/CloseBtn")), close);
    auto* delete_button = node<QAbstractButton>("BottomBar/DeleteRequestBtn");
    QCOMPARE(ButtonCaption::shown(delete_button), delete_caption);
    // `isVisible()` also needs every parent to be visible, so this check has a meaning only while
    // the modal is open.
    QCOMPARE(delete_button->isVisible(), delete_shown);
    QCOMPARE(node<QLabel>("BottomBar/SupportLabel")->text(), support);
    // On a failure the first 200 characters of the document are printed, enough to see which one
    // was shown.
    QVERIFY2(content().contains(document_title), qPrintable(content().left(200)));
    QCOMPARE(scroll_bar()->value(), 0);
}

void TestHelpLegalModal::tab_click_switches_the_document_from_its_top()
{
    use_small_window();
    _modal->open(1);
    // Lets the pending layout work run; until then the scroll bar may not have its range for the
    // new document.
    QCoreApplication::processEvents();
    // Without room to scroll the value would be 0 in any case, and the check for the top after the
    // click could not fail.
    QVERIFY(scroll_bar()->maximum() > 0);
    scroll_bar()->setValue(scroll_bar()->maximum());

    QVERIFY(click(node<QAbstractButton>("TabNavHBox/TabTermsBtn")));
    QCOMPARE(_modal->current_tab(), 2);
    QVERIFY(!node<QAbstractButton>("BottomBar/DeleteRequestBtn")->isVisible());
    QVERIFY(content().contains(QStringLiteral("Kullanım Şartları")));
    QCOMPARE(scroll_bar()->value(), 0);

    QVERIFY(click(node<QAbstractButton>("TabNavHBox/TabDataBtn")));
    QCOMPARE(_modal->current_tab(), 3);
    QVERIFY(node<QAbstractButton>("BottomBar/DeleteRequestBtn")->isVisible());
}

void TestHelpLegalModal::language_change_keeps_the_tab_and_the_scroll_position()
{
    use_small_window();
    _modal->open(3);
    QCoreApplication::processEvents();
    QVERIFY(scroll_bar()->maximum() > 0);
    // Above 0 and within the range for any maximum from 1 up: 1 gives 1, 300 gives 151. A jump to
    // the top would therefore be noticed.
    const int scrolled = scroll_bar()->maximum() / 2 + 1;
    scroll_bar()->setValue(scrolled);

    // Switched while the modal is open, with no second `open()`: the texts must follow the change
    // by themselves.
    _locale->set_language(QStringLiteral("en"));
    QCOMPARE(_modal->current_tab(), 3);
    QCOMPARE(node<QLabel>("HeaderRow/Title")->text(), QStringLiteral("HELP & LEGAL COMPLIANCE"));
    QCOMPARE(ButtonCaption::shown(node<QAbstractButton>("TabNavHBox/TabDataBtn")), QStringLiteral("Data & Deletion"));
    QVERIFY(content().contains(QStringLiteral("Data and Account Deletion")));
    // The same absolute value is expected, not the same share of the new document's length.
    QCOMPARE(scroll_bar()->value(), scrolled);
}

void TestHelpLegalModal::deletion_request_opens_an_encoded_mail_link_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");

    // Holds a space, letters outside ASCII and the four characters that separate the parts of a
    // link. The test sets the same nickname and the same player ID, so these literals must change
    // together.
    const QString nick = QStringLiteral("Buz Kızı Ğ&?=#");
    QTest::newRow("turkish") << "tr" << QStringLiteral("Kelvora - Hesap ve Veri Silme Talebi")
                             << QStringLiteral("Merhaba Kelvora Ekibi,\n\nAşağıdaki bilgilerle ilişkili oyuncu hesabımın "
                                               "ve verilerimin tamamen silinmesini talep ediyorum:\n\nOyuncu Takma "
                                               "Adı: ")
                                    + nick + QStringLiteral("\nOyuncu ID: guest_48213\n\nTeşekkürler.");
    QTest::newRow("english") << "en" << QStringLiteral("Kelvora - Account and Data Deletion Request")
                             << QStringLiteral("Hello Kelvora Team,\n\nI request the permanent deletion of my account "
                                               "and all associated gameplay data:\n\nNickname: ")
                                    + nick + QStringLiteral("\nPlayer ID: guest_48213\n\nThank you.");
}

void TestHelpLegalModal::deletion_request_opens_an_encoded_mail_link()
{
    QFETCH(QString, lang);
    QFETCH(QString, subject);
    QFETCH(QString, body);

    MailCatcher catcher;
    // From here `QDesktopServices::openUrl()` hands mailto links to the catcher, and no mail
    // application starts.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    _locale->set_language(lang);
    _nm->set_nickname_locally(QStringLiteral("Buz Kızı Ğ&?=#"));
    _nm->set_player_id(QStringLiteral("guest_48213"));
    // Tab 1 is one of the two that show the deletion button; on a tab that hides it `click()`
    // would return false.
    _modal->open(1);

    QVERIFY(click(node<QAbstractButton>("BottomBar/DeleteRequestBtn")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(catcher.links.size(), 1);
    const QUrl link = catcher.links.first();
    QCOMPARE(link.scheme(), QStringLiteral("mailto"));
    QCOMPARE(link.path(), QStringLiteral("support@kelvora.example"));

    // Exactly the two fields, each whole: the nickname's "&", "?", "=" and "#" stay inside the body.
    const QString encoded = QString::fromLatin1(link.toEncoded());
    // Checked on the encoded form, because decoding would hide how the spaces were written. They
    // must be "%20": `QUrlQuery` leaves a plus sign as it is.
    QVERIFY(encoded.startsWith(QStringLiteral("mailto:support@kelvora.example?subject=Kelvora%20-%20")));
    QVERIFY(encoded.contains(QStringLiteral("%0A%0A")));
    QVERIFY(!encoded.contains(u' '));
    // An unencoded "&" in the nickname would start a third item here, and an unencoded "#" would
    // cut the body off as the link's fragment.
    const QUrlQuery query(link);
    QCOMPARE(query.queryItems().size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
}

void TestHelpLegalModal::each_close_button_hides_and_emits_closed_once_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("header cross") << "HeaderRow/CloseHeaderBtn";
    QTest::newRow("bottom close") << "BottomBar/CloseBtn";
}

void TestHelpLegalModal::each_close_button_hides_and_emits_closed_once()
{
    QFETCH(QString, button);
    // Created before `open()`, so a `closed` signal sent by opening would be counted too and break
    // the expected 1.
    QSignalSpy closed(_modal, &HelpLegalModal::closed);
    _modal->open(0);
    QVERIFY(click(node<QAbstractButton>(button)));
    QVERIFY(!_modal->isVisible());
    QCOMPARE(closed.count(), 1);

    // Opened again on another tab, to show that closing leaves the modal usable. The spy keeps
    // counting, so 2 means one more signal for the second close.
    _modal->open(2);
    QCOMPARE(_modal->current_tab(), 2);
    QVERIFY(click(node<QAbstractButton>(button)));
    QCOMPARE(closed.count(), 2);
}

void TestHelpLegalModal::documents_follow_one_form_in_both_languages()
{
    // One row per document: its name for failure messages, the function that makes its text from
    // the language and the mail address, the number of its numbered sections and the emoji that
    // opens its title.
    struct Document {
        const char* name;
        QString (*text)(bool, const QString&);
        int sections;
        QString emoji;
    };
    const Document documents[] = {
        {"guide", HelpLegalDocuments::faq, 5, QStringLiteral("❄")},
        {"privacy", HelpLegalDocuments::privacy, 6, QStringLiteral("🔒")},
        {"terms", HelpLegalDocuments::terms, 5, QStringLiteral("📄")},
        {"deletion", HelpLegalDocuments::data_deletion, 3, QStringLiteral("🛡")},
    };
    // Differs from the support address the window shows, so a document that ignores its parameter
    // fails.
    const QString mail = QStringLiteral("help@example.org");
    // Matches a heading as a whole line and captures its number: "[b][color=#38bdf8]2.
    // Title[/color][/b]" gives 2.
    const QRegularExpression heading(QStringLiteral("^\\[b\\]\\[color=#38bdf8\\](\\d+)\\. .+\\[/color\\]\\[/b\\]$"));
    for (const Document& document : documents) {
        for (const bool is_tr : {true, false}) {
            const QString text = document.text(is_tr, mail);
            const QStringList lines = text.split(u'\n');
            const QString where = QStringLiteral("%1 %2").arg(QLatin1String(document.name), is_tr ? "tr" : "en");
            QVERIFY2(lines.first().startsWith(QStringLiteral("[b][color=#6ee7b7]") + document.emoji), qPrintable(where));
            QVERIFY2(text.contains(QStringLiteral("Kelvora")) && text.contains(mail), qPrintable(where));
            int numbered = 0;
            for (int i = 2; i < lines.size(); ++i) {
                const QRegularExpressionMatch match = heading.match(lines[i]);
                if (match.hasMatch()) {
                    // The counter is raised before it is compared, so the numbers must run 1, 2, 3
                    // without a gap: after 1 and 2, a heading numbered 4 is compared with 3 and
                    // fails.
                    QCOMPARE(match.captured(1).toInt(), ++numbered);
                    QVERIFY2(lines[i - 1].isEmpty(), qPrintable(where));  // sections apart by an empty line
                }
            }
            QCOMPARE(numbered, document.sections);
            // Catches a document that returns the same text for both languages.
            QVERIFY(document.text(!is_tr, mail) != text);
        }
    }
    // The markup shows as written: nothing else in a document can become markup of its own.
    QCOMPARE(HelpLegalDocuments::to_html(QStringLiteral("[b]<i>a</i>[/b]\n• [color=#38bdf8]b[/color]")),
             QStringLiteral("<b>&lt;i&gt;a&lt;/i&gt;</b><br>• <span style=\"color:#38bdf8\">b</span>"));
}

// Supplies `main()` with an application object. The .moc include after it is needed because the
// Q_OBJECT classes are defined in this .cpp file and not in a header.
QTEST_MAIN(TestHelpLegalModal)
#include "tst_help_legal_modal.moc"
