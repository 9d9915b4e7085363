#pragma once
// Test fixture: points UserData at a fresh temporary folder for its lifetime, then restores it.

#include <QString>
#include <QTemporaryDir>

class TempUserData {
public:
    TempUserData();
    ~TempUserData();
    TempUserData(const TempUserData&) = delete;
    TempUserData& operator=(const TempUserData&) = delete;

    bool is_valid() const { return _dir.isValid(); }
    QString path() const { return _dir.path(); }
    // The absolute path of a file in the folder.
    QString file(const QString& relative) const { return _dir.filePath(relative); }

private:
    QTemporaryDir _dir;
    QString _previous_root;
};
