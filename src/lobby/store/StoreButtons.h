#pragma once
// The contents of the store's action buttons, shared by the store's cards and the wardrobe.

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// Each builder empties the button (its children and its own text) and fills it with one centred
// row that lets every press through to the button.
class StoreButtons {
public:
    StoreButtons() = delete;

    struct CoinParts {
        QWidget* hbox = nullptr;
        QLabel* icon = nullptr;
        QLabel* label = nullptr;
    };
    struct AdParts {
        QWidget* hbox = nullptr;
        QLabel* badge = nullptr;
        QLabel* label = nullptr;
    };

    // "EquipContentHBox": the clock icon (when packaged) and "EquipLabel"; the tooltip names the
    // expiry date, or the week of use when the item names none.
    static void _setup_equip_button_ui(QAbstractButton* btn, const QString& text_val, const QString& expires_at_str,
                                       bool is_tr);
    // "CoinContentHBox": "CoinIcon" and "CoinLabel" with the price.
    static CoinParts _setup_coin_button_ui(QAbstractButton* btn, int price_coins);
    // "AdContentHBox": the "▶ AD" badge "AdBadge" and "AdLabel" with the ad progress.
    static AdParts _setup_ad_button_ui(QAbstractButton* btn, int watched_ads, int req_ads, bool is_tr);

    // The label a builder put into the button (EquipLabel, CoinLabel or AdLabel), or nullptr.
    static QLabel* label_of(QAbstractButton* btn);
    static QLabel* part(QAbstractButton* btn, const char* name);
};
