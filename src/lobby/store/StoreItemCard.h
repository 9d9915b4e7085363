#pragma once
// One item card of the store grid: name, picture and the action area its state fills.

#include "engine/json/Json.h"

#include <QFrame>
#include <QPointer>
#include <QString>

#include "engine/Tween.h"

class QAbstractButton;
class QLabel;
class Scene3D;

// Keeps its item record (refreshed from the catalogue by itemId) and its parts, so the page can
// redraw its state in place and fill its picture later.
class StoreItemCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int PICTURE_SIDE = 165;

    StoreItemCard(const Json::JsonValue& item, QWidget* parent);

    QString item_id() const { return _item_id; }
    Json::JsonValue& item() { return _item; }
    void set_item(const Json::JsonValue& item) { _item = item; }
    QWidget* action_box() const { return _action_box; }
    QWidget* picture_area() const { return _picture_area; }
    QLabel* picture() const { return _picture; }
    QWidget* loading_box() const { return _loading_box; }
    Tween* loading_pulse() const { return _loading_pulse; }
    QAbstractButton* info_button() const { return _info_button; }
    QLabel* name_label() const { return _name_label; }
    // The card's own 3D world of its item, when it has no icon.
    Scene3D* fallback_scene() const { return _fallback_scene; }
    void set_fallback_scene(Scene3D* scene) { _fallback_scene = scene; }

    void set_border(const QColor& colour);
    // The buttons of the action area, by their object names.
    QAbstractButton* button(const QString& name) const;

private:
    QString _item_id;
    Json::JsonValue _item;
    QLabel* _name_label = nullptr;
    QAbstractButton* _info_button = nullptr;
    QWidget* _picture_area = nullptr;
    QLabel* _picture = nullptr;
    QWidget* _loading_box = nullptr;
    QPointer<Tween> _loading_pulse;
    QWidget* _action_box = nullptr;
    Scene3D* _fallback_scene = nullptr;
};
