#pragma once
// The purple ammunition's badge and the pickup banner over the HUD, built in code.

#include <QObject>
#include <QPointer>
#include <QString>

#include <QFrame>
#include <QLabel>
class QWidget;
class Tween;

// The badge "PurpleAmmoBadge" (bottom right) shows how many purple snowballs are left and pops on
// every change; it shrinks away when the last one is gone. The banner "PurplePickupBanner" (top
// centre) shows each pickup for a few seconds. Both ignore the mouse. Their texts are Turkish in
// both languages.
class PurpleAmmoUi : public QObject {
    Q_OBJECT

public:
    static constexpr int BADGE_WIDTH = 200;
    static constexpr int BADGE_HEIGHT = 55;
    static constexpr int BADGE_RIGHT_MARGIN = 30;
    static constexpr int BADGE_BOTTOM_MARGIN = 165;
    static constexpr int BANNER_WIDTH = 420;
    static constexpr int BANNER_HEIGHT = 65;
    static constexpr int BANNER_TOP_MARGIN = 75;
    static constexpr double BADGE_POP_SCALE = 1.15;
    static constexpr double BADGE_POP_SECONDS = 0.2;
    static constexpr double BADGE_SHRINK_SCALE = 0.1;
    static constexpr double BADGE_SHRINK_SECONDS = 0.25;
    static constexpr double BANNER_START_SCALE = 0.7;
    static constexpr double BANNER_FADE_IN_SECONDS = 0.22;
    static constexpr double BANNER_GROW_SECONDS = 0.25;
    static constexpr double BANNER_REST_SECONDS = 2.6;
    static constexpr double BANNER_FADE_OUT_SECONDS = 0.35;

    // Builds both under `hud`.
    explicit PurpleAmmoUi(QWidget* hud, QObject* parent = nullptr);

    // "%dx MOR KAR TOPU\n(2 KAT HASAR)" with the count.
    static QString badge_text(int count);
    // "🔮 %dx MOR KAR TOPU ALINDI!" with the amount taken.
    static QString banner_title(int amount);
    static QString banner_subtitle();

    // Shows the count: above 0 the badge shows it with a pop, else it shrinks away and hides. A
    // count that comes back during the shrink keeps the badge.
    void show_count(int count);
    // Restarts the banner's show-and-hide with these texts.
    void show_banner(const QString& title, const QString& subtitle);

    QFrame* badge() const { return _badge; }
    QLabel* badge_label() const { return _badge_label; }
    QFrame* banner() const { return _banner; }
    QLabel* banner_title_label() const { return _banner_title; }
    QLabel* banner_subtitle_label() const { return _banner_sub; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_badge(QWidget* hud);
    void build_banner(QWidget* hud);
    void place();

    QPointer<QWidget> _hud;
    QPointer<QFrame> _badge;
    QPointer<QLabel> _badge_label;
    QPointer<QFrame> _banner;
    QPointer<QLabel> _banner_title;
    QPointer<QLabel> _banner_sub;
    QPointer<Tween> _badge_tween;
    QPointer<Tween> _banner_tween;
    int _count = 0;
};
