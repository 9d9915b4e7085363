#pragma once
// The first step of a match started from the lobby: three map cards, the private-room switch with
// its invite code and copy button, START and close.

#include "lobby/LobbyModal.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QCheckBox;
class QLabel;

class MapSelectModal : public LobbyModal {
    Q_OBJECT

public:
    static constexpr int DRAW_ORDER = 95;
    static constexpr double COPY_CONFIRMATION_SECONDS = 1.8;
    static inline const QString DEFAULT_MAP = QStringLiteral("Dazudoziz Arena");

    struct MapRow {
        QString name;
        QString badge_tr;
        QString badge_en;
        QColor badge_color;
        QColor border_color;
        QString picture;
        QString size;
        QString description_tr;
        QString description_en;
    };
    static const QList<MapRow>& map_table();

    // invite_code is the lobby's code of the private room being prepared: it outlives the window.
    MapSelectModal(QString& invite_code, QWidget* parent);

    QString selected_map_id() const { return _selected_modal_map_id; }
    bool is_private() const;
    // The code to hand on: the held one while the switch is on, else "".
    QString code_to_hand_on() const;

    QCheckBox* private_toggle() const { return _private_toggle; }
    QLabel* code_label() const { return _code_label; }
    QWidget* code_box() const { return _code_box; }
    QLabel* copy_confirmation() const { return _copy_confirmation; }
    QAbstractButton* copy_button() const { return _copy_button; }
    QLabel* hint_label() const { return _hint; }
    QAbstractButton* start_button() const { return _start_button; }
    QAbstractButton* close_button() const { return _close_button; }
    // The card of a map, its select and preview buttons.
    QWidget* map_card(const QString& name) const;
    QAbstractButton* select_button(const QString& name) const;
    QAbstractButton* preview_button(const QString& name) const;

    // A new random invite code: four of A–Z without I and O, and 2–9.
    static QString _generate_4digit_code();

signals:
    void map_chosen(const QString& map_name, const QString& invite_code);
    void preview_requested(const QString& map_name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class MapCard;

    QWidget* build_card(const MapRow& row);
    void build_controls(QWidget* parent);
    void choose(const QString& map_name);
    void on_private_toggled(bool on);
    void on_copy_pressed();
    void apply_public_private_texts();

    QString& _current_create_invite_code;
    QString _selected_modal_map_id = DEFAULT_MAP;
    QList<QWidget*> _cards;
    QCheckBox* _private_toggle = nullptr;
    QWidget* _code_box = nullptr;
    QLabel* _code_label = nullptr;
    QAbstractButton* _copy_button = nullptr;
    QLabel* _copy_confirmation = nullptr;
    QLabel* _hint = nullptr;
    QAbstractButton* _start_button = nullptr;
    QAbstractButton* _close_button = nullptr;
};
