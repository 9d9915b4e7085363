#pragma once
// The store and the wardrobe as a player reaches them: a signed-out client on a hand-stepped clock
// with the sign-in, lobby and arena screens, and the peer server on 127.0.0.1 selling, unlocking by
// ads and dressing. Tests derive from it, call set_up() in init() and tear_down() in cleanup().

#include "support/LobbyFixture.h"

#include <QString>

#include <memory>

class AdManager;
class MatchPrepModal;
class QAbstractButton;
class QWidget;
class StorePage;

class StoreFixture : public LobbyFixture {
protected:
    StoreFixture();
    ~StoreFixture();

    // Once per test program: as LobbyFixture's, and a quiet console.
    static void set_up_once();
    // A failed step is reported through QVERIFY; callers check QTest::currentTestFailed().
    void set_up();
    void tear_down();

    // The store's cards are made late and may lie below the fold: the click lets the layout place
    // the widget and scrolls it into view first.
    bool click(QWidget* widget);
    void open_store();
    MatchPrepModal* open_preparation();
    StorePage* store() const;
    QAbstractButton* card_button(const QString& item_id, const QString& name) const;
    QString card_text(const QString& item_id, const QString& name) const;

    std::unique_ptr<AdManager> _ads;
};
