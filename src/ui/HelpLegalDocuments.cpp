/*
 * Builds the help and legal texts as markup strings and turns such a string into Qt rich text.
 * Each document function picks the language and hands a title, a second line and a list of
 * sections to document(), which adds colours, section numbers and blank lines. The result still
 * holds the markup, so it has to pass through to_html before a rich-text label shows it. Nothing
 * is remembered between calls: language and support address come in as arguments, so a caller asks
 * again when either changes.
 */
#include "ui/HelpLegalDocuments.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The guide, the privacy policy and the terms share these two lines, so an edit here moves the
// date of all three. The Turkish and the English line are separate strings and have to be changed
// together.
const QString UPDATED_TR = QStringLiteral("Son güncelleme: Aralık 2026");
const QString UPDATED_EN = QStringLiteral("Last updated: December 2026");

QString title(const QString& text)
{
    // The colour is written as "#" and six hex digits because to_html accepts no other form; a
    // short one such as "#fff" would stay on screen as text.
    return QStringLiteral("[b][color=#6ee7b7]") + text + QStringLiteral("[/color][/b]");
}

QString heading(int number, const QString& text)
{
    // arg() fills in the number before the text is appended, so a "%1" inside a heading would stay
    // as it is. The number 3 and the text "Controls" give "[b][color=#38bdf8]3.
    // Controls[/color][/b]".
    return QStringLiteral("[b][color=#38bdf8]%1. ").arg(number) + text + QStringLiteral("[/color][/b]");
}

// The title line, the date line and the sections, each section a heading and its lines; sections
// are separated by an empty line.
QString document(const QString& title_text, const QString& second_line, const QList<QStringList>& sections)
{
    QStringList lines{title(title_text), second_line};
    // The number is the position in the list plus one, so inserting or moving a section renumbers
    // the others by itself. A section must hold at least its heading, because first() needs a list
    // that is not empty.
    for (int i = 0; i < sections.size(); ++i) {
        // The empty string turns into a blank line once the lines are joined. A section
        // {"Controls", "a", "b"} at index 2 adds "", the heading with "3. Controls", "a" and "b".
        // A section with a heading alone adds no body, since mid(1) is then empty.
        lines << QString() << heading(i + 1, sections[i].first()) << sections[i].mid(1);
    }
    // join() puts breaks between the lines and none after the last, so a document does not end in
    // an empty line.
    return lines.join(u'\n');
}

}  // namespace

// The guide is fixed text: the controls and rules it names are not read from the game, so a change
// to them has to be written here by hand, once in each language.
QString HelpLegalDocuments::faq(bool is_tr, const QString& support_email)
{
    if (is_tr) {
        // Each inner pair of braces is one section: its first string is the heading, each further
        // string one line. Literals that follow each other without a comma are joined by the
        // compiler into one string, so a comma added or lost between them changes where lines
        // break.
        return document(QStringLiteral("❄️ Sıkça Sorulan Sorular ve Oyun Rehberi"), UPDATED_TR,
                        {{QStringLiteral("Kelvora nedir?"),
                          QStringLiteral("Kelvora, Penguenler ile Kutup Foklarının karşı karşıya geldiği takım "
                                         "halinde bir kartopu savaşı oyunudur.")},
                         {QStringLiteral("Nasıl oynanır, maçın amacı nedir?"),
                          QStringLiteral("• Rakip takımın oyuncularını kartopuyla vurup oyun dışı bırak."),
                          QStringLiteral("• Süre bittiğinde en çok puanı toplayan takım kazanır.")},
                         {QStringLiteral("Kontroller"),
                          QStringLiteral("• Bilgisayar: WASD ile yürü, fareyle nişan al, sol tık ile at, "
                                         "boşluk ile zıpla."),
                          QStringLiteral("• Telefon: sol joystick ile yürü, ekranı kaydırarak nişan al, "
                                         "ATEŞ ve ZIPLA tuşlarını kullan.")},
                         {QStringLiteral("Can yenilenmesi ve yeniden doğma"),
                          QStringLiteral("Bir süre vurulmazsan canın yavaşça dolar. Elendiğinde birkaç saniye "
                                         "sonra takımının üssünde yeniden doğarsın.")},
                         {QStringLiteral("Özel odalar ve botlarla eşleşme"),
                          QStringLiteral("• Kendi odanı kurup davet koduyla arkadaşlarını çağırabilirsin."),
                          QStringLiteral("• Hızlı Oyna seni bir maça yerleştirir; boş yerleri botlar doldurur."),
                          QStringLiteral("Sorun mu yaşıyorsun? Bize yaz: ") + support_email}});
    }
    // The sections stand in the same order as in the Turkish text. As the numbers come from the
    // order alone, a section added to one language only would give the same topic different
    // numbers in the two.
    return document(QStringLiteral("❄️ Frequently Asked Questions and Game Guide"), UPDATED_EN,
                    {{QStringLiteral("What is Kelvora?"),
                      QStringLiteral("Kelvora is a team snowball battle in which the Penguins face the Arctic "
                                     "Seals.")},
                     {QStringLiteral("How to play, and the goal of a match"),
                      QStringLiteral("• Hit the players of the other team with snowballs to tag them out."),
                      QStringLiteral("• When time runs out, the team with the most points wins.")},
                     {QStringLiteral("Controls"),
                      QStringLiteral("• Computer: walk with WASD, aim with the mouse, throw with the left "
                                     "button, jump with space."),
                      QStringLiteral("• Phone: walk with the left joystick, swipe the screen to aim, use the "
                                     "FIRE and JUMP buttons.")},
                     {QStringLiteral("Health regeneration and respawning"),
                      QStringLiteral("Your health slowly refills while nobody hits you. When you are tagged "
                                     "out, you come back at your team's base a few seconds later.")},
                     {QStringLiteral("Custom rooms and matchmaking with bots"),
                      QStringLiteral("• Create your own room and invite friends with its invite code."),
                      QStringLiteral("• Quick Play puts you into a match; bots fill the empty places."),
                      QStringLiteral("Having trouble? Write to us: ") + support_email}});
}

// The last section names the deletion button by its caption, so the quoted words have to match
// what HelpLegalModal::_update_content puts on that button in the same language. It also relies on
// _switch_tab showing the button on this tab.
QString HelpLegalDocuments::privacy(bool is_tr, const QString& support_email)
{
    if (is_tr) {
        // The second line is the shared date with a sentence appended. document() passes it on
        // unchanged, so it can be any single string.
        return document(
            QStringLiteral("🔒 Gizlilik Politikası"),
            UPDATED_TR + QStringLiteral(" • Uygulama mağazalarının gizlilik politikası şartını karşılar."),
            {{QStringLiteral("Veri sorumlusu ve iletişim"),
              QStringLiteral("Kelvora ekibi verilerinden sorumludur. İletişim: ") + support_email},
             {QStringLiteral("Toplanan veriler"),
              QStringLiteral("• Takma adın, oyuncu kimliğin ve maç istatistiklerin."),
              QStringLiteral("• Telefonla giriş yaparsan telefon numaran, Google ile giriş yaparsan "
                             "e-posta adresin."),
              QStringLiteral("• Cihaz kimliği ve temel kullanım olayları (ör. hangi ekranın açıldığı).")},
             {QStringLiteral("Verilerin kullanımı"),
              QStringLiteral("Veriler yalnızca hesabını tutmak, maçları oynatmak, hileyi önlemek ve oyunu "
                             "iyileştirmek için kullanılır.")},
             {QStringLiteral("Paylaşım ve üçüncü taraflar"),
              QStringLiteral("Verilerini satmayız. Giriş, reklam ve analiz hizmetleri yalnızca işlerini "
                             "yapmak için gereken verileri alır.")},
             {QStringLiteral("Çocukların gizliliği"),
              QStringLiteral("Oyun 13 yaşın altındaki çocuklardan bilerek kişisel veri toplamaz.")},
             {QStringLiteral("Hakların ve hesap silme"),
              QStringLiteral("Verilerini görmeyi, düzeltmeyi veya silmeyi isteyebilirsin. Aşağıdaki "
                             "\"Veri Silme Talebi\" düğmesi hazır bir e-posta açar.")}});
    }
    // Here the address closes the first section, while the guide and the terms put it at the very
    // end. It is joined to the sentence before it, not given as a string of its own, so both stay
    // on one line.
    return document(QStringLiteral("🔒 Privacy Policy"),
                    UPDATED_EN + QStringLiteral(" • Meets the app stores' privacy policy requirement."),
                    {{QStringLiteral("Data controller and contact"),
                      QStringLiteral("The Kelvora team is responsible for your data. Contact: ") + support_email},
                     {QStringLiteral("Data we collect"),
                      QStringLiteral("• Your nickname, player ID and match statistics."),
                      QStringLiteral("• Your phone number when you sign in by phone, your e-mail address when "
                                     "you sign in with Google."),
                      QStringLiteral("• A device identifier and basic usage events (such as which screen "
                                     "opened).")},
                     {QStringLiteral("How we use the data"),
                      QStringLiteral("Only to keep your account, run matches, prevent cheating and improve the "
                                     "game.")},
                     {QStringLiteral("Sharing and other parties"),
                      QStringLiteral("We do not sell your data. Sign-in, ad and analytics services receive "
                                     "only what they need to do their job.")},
                     {QStringLiteral("Children's privacy"),
                      QStringLiteral("The game does not knowingly collect personal data from children under "
                                     "13.")},
                     {QStringLiteral("Your rights and account deletion"),
                      QStringLiteral("You may ask to see, correct or delete your data. The \"Request "
                                     "Deletion\" button below opens a prepared e-mail.")}});
}

// Quotes inside the text, as around "as is", need only the C++ backslash here; to_html escapes
// them for rich text, together with whatever the support address contains.
QString HelpLegalDocuments::terms(bool is_tr, const QString& support_email)
{
    if (is_tr) {
        return document(QStringLiteral("📄 Kullanım Şartları ve Son Kullanıcı Lisansı"), UPDATED_TR,
                        {{QStringLiteral("Verilen lisans"),
                          QStringLiteral("Kelvora'yı kişisel ve ticari olmayan amaçlarla oynaman için sana "
                                         "devredilemez, sınırlı bir lisans veriyoruz.")},
                         {QStringLiteral("Davranış ve adil oyun"),
                          QStringLiteral("• Hile, hata istismarı ve başka oyunculara hakaret yasaktır."),
                          QStringLiteral("• Kurallara uymayan hesaplar kısıtlanabilir veya kapatılabilir.")},
                         {QStringLiteral("Fikri mülkiyet"),
                          QStringLiteral("Oyunun adı, karakterleri, haritaları ve sesleri Kelvora ekibine "
                                         "aittir.")},
                         {QStringLiteral("Hizmette değişiklik ve bakım"),
                          QStringLiteral("Oyunu güncelleyebilir, bakım için geçici olarak durdurabilir veya "
                                         "özellikleri değiştirebiliriz.")},
                         {QStringLiteral("Garanti reddi"),
                          QStringLiteral("Oyun \"olduğu gibi\" sunulur; kesintisiz veya hatasız çalışacağı "
                                         "garanti edilmez. Sorular için: ") + support_email}});
    }
    // A "•" is an ordinary character at the start of a string, not markup: each bullet is a line
    // because it is its own list entry. Long bullets wrap without an indent of their own.
    return document(QStringLiteral("📄 Terms of Service and End-User Licence"), UPDATED_EN,
                    {{QStringLiteral("Licence granted"),
                      QStringLiteral("We grant you a limited, non-transferable licence to play Kelvora for "
                                     "personal, non-commercial use.")},
                     {QStringLiteral("Conduct and fair play"),
                      QStringLiteral("• Cheating, exploiting bugs and abusing other players are not allowed."),
                      QStringLiteral("• Accounts that break the rules may be restricted or closed.")},
                     {QStringLiteral("Intellectual property"),
                      QStringLiteral("The game's name, characters, maps and sounds belong to the Kelvora team.")},
                     {QStringLiteral("Changes to and maintenance of the service"),
                      QStringLiteral("We may update the game, pause it for maintenance or change its features.")},
                     {QStringLiteral("Disclaimer of warranties"),
                      QStringLiteral("The game is provided \"as is\", without a promise that it runs without "
                                     "interruption or errors. Questions: ") + support_email}});
}

// Asks the player for a nickname and a player ID, the same two values
// HelpLegalModal::deletion_mail_link writes into the prepared mail. If one of the two places asks
// for something else, the other has to follow, as does the caption quoted here.
QString HelpLegalDocuments::data_deletion(bool is_tr, const QString& support_email)
{
    if (is_tr) {
        // The second line carries a statement instead of a date, so an edit to UPDATED_TR or
        // UPDATED_EN leaves this document as it is.
        return document(QStringLiteral("🛡️ Veri ve Hesap Silme"),
                        QStringLiteral("Uygulama mağazalarının hesap silme şartını karşılar."),
                        {{QStringLiteral("Silinen veriler"),
                          QStringLiteral("• Kelvora oyuncu hesabın, takma adın ve oyuncu kimliğin."),
                          QStringLiteral("• Maç istatistiklerin, coin bakiyen ve kozmetiklerin."),
                          QStringLiteral("• Giriş için kullandığın telefon numarası veya e-posta adresi.")},
                         {QStringLiteral("Silme nasıl istenir"),
                          QStringLiteral("\"Veri Silme Talebi\" düğmesine bas ya da takma adın ve oyuncu "
                                         "kimliğinle ") + support_email
                              + QStringLiteral(" adresine yaz.")},
                         {QStringLiteral("İşlem süresi"),
                          QStringLiteral("Talepler en geç 30 gün içinde işlenir ve sana e-postayla bilgi "
                                         "verilir.")}});
    }
    // The address stands in the middle of a sentence, so the spaces next to it belong to the
    // literals on both sides; without them it would run into the words. The period for processing
    // is plain text and has to be kept equal in both languages.
    return document(QStringLiteral("🛡️ Data and Account Deletion"),
                    QStringLiteral("Meets the app stores' account deletion requirement."),
                    {{QStringLiteral("What is deleted"),
                      QStringLiteral("• Your Kelvora player account, nickname and player ID."),
                      QStringLiteral("• Your match statistics, coin balance and cosmetics."),
                      QStringLiteral("• The phone number or e-mail address you signed in with.")},
                     {QStringLiteral("How to ask for deletion"),
                      QStringLiteral("Press \"Request Deletion\", or write to ") + support_email
                          + QStringLiteral(" with your nickname and player ID.")},
                     {QStringLiteral("How long it takes"),
                      QStringLiteral("Requests are processed within 30 days, and you are told by e-mail.")}});
}

QString HelpLegalDocuments::to_html(const QString& markup)
{
    // Static, so the pattern is built once and reused by later calls. The group takes the "#" and
    // exactly six hex digits, so nothing but a colour value can reach the style attribute;
    // "[color=red]" does not match and stays visible.
    static const QRegularExpression colour_open(QStringLiteral("\\[color=(#[0-9a-fA-F]{6})\\]"));
    // Escaping has to come before the tags are put in, or it would escape those as well. It leaves
    // square brackets alone, so the markup can still be found afterwards: "[b]A & B[/b]" is first
    // "[b]A &amp; B[/b]", and only then do the brackets become bold tags.
    QString html = markup.toHtmlEscaped();
    // Each tag is replaced by itself, with no check that it has a partner. Markup therefore has to
    // close what it opens, the innermost first, as title() and heading() do.
    html.replace(QStringLiteral("[b]"), QStringLiteral("<b>"));
    html.replace(QStringLiteral("[/b]"), QStringLiteral("</b>"));
    // The captured colour goes back in at \\1: "[color=#6ee7b7]" becomes a span whose style is
    // "color:#6ee7b7".
    html.replace(colour_open, QStringLiteral("<span style=\"color:\\1\">"));
    html.replace(QStringLiteral("[/color]"), QStringLiteral("</span>"));
    // Rich text reads a line break as a mere space, so each one has to become a break tag. Two in
    // a row, as ahead of each heading, give the blank line between sections.
    html.replace(u'\n', QStringLiteral("<br>"));
    return html;
}
