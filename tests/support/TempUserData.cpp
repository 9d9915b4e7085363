#include "support/TempUserData.h"

#include "engine/storage/UserData.h"

TempUserData::TempUserData()
    : _previous_root(UserData::root_for_tests())
{
    // Without a temporary folder, point at a place that cannot be created rather than letting
    // the test fall through to the real per-user folder.
    UserData::set_root_for_tests(_dir.isValid() ? _dir.path() : QStringLiteral("/dev/null/no-user-data"));
}

TempUserData::~TempUserData()
{
    if (_previous_root.isEmpty()) {
        UserData::reset_root_for_tests();
    } else {
        UserData::set_root_for_tests(_previous_root);
    }
}
