#pragma once
// The help and legal window: the guide, the privacy policy, the terms and the deletion rules on
// four tabs in the current language, with a prepared account-deletion mail.

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QScrollArea;

// Screens hold the window in their layouts as the node "HelpLegalModal" (the layouts keep it
// hidden; only open() shows it). It lives and dies with its screen.
class HelpLegalModal : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* LAYOUT_PATH = "scenes/components/HelpLegalModal";
    static constexpr int TAB_COUNT = 4;
    static inline const QColor ACTIVE_TAB_TINT = QColor::fromRgbF(0.4f, 0.92f, 1.0f, 1.0f);
    static inline const QColor INACTIVE_TAB_TINT = QColor::fromRgbF(0.7f, 0.85f, 0.95f, 0.8f);

    explicit HelpLegalModal(QWidget* parent = nullptr);
    ~HelpLegalModal() override;

    // Lets layouts name the class "HelpLegalModal"; screens call it before loading their layout.
    static void register_layout_class();

    // The support mail address: the KELVORA_SUPPORT_EMAIL setting of the build or the environment.
    static QString support_email();

    // Shows the window on that tab (0 guide, 1 privacy, 2 terms, 3 deletion).
    Q_INVOKABLE void open(int tab_idx = 0);
    // Hides the window, then emits closed.
    Q_INVOKABLE void close();

    int current_tab() const { return _current_tab; }

    // The mail link of the deletion request for this language, nickname and player id.
    static QUrl deletion_mail_link(bool is_tr, const QString& nickname, const QString& player_id);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _switch_tab(int tab_idx);
    void _update_content();
    void _on_lang_changed(const QString& new_lang);
    void _on_delete_request_pressed();
    QString _get_faq_text(bool is_tr) const;
    QString _get_privacy_text(bool is_tr) const;
    QString _get_terms_text(bool is_tr) const;
    QString _get_data_deletion_text(bool is_tr) const;
    QString document_for(int tab_idx, bool is_tr) const;

    QWidget* _layout_root = nullptr;
    QLabel* _title = nullptr;
    QAbstractButton* _close_header_btn = nullptr;
    QAbstractButton* _tabs[TAB_COUNT] = {};
    QScrollArea* _scroll = nullptr;
    QLabel* _content = nullptr;
    QLabel* _support_label = nullptr;
    QAbstractButton* _close_btn = nullptr;
    QAbstractButton* _delete_request_btn = nullptr;
    int _current_tab = 0;
    QMetaObject::Connection _lang_connection;
};
