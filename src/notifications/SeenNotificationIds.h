#pragma once
// The notification ids received so far, in the order they were added, and their file
// ("seen_notifications.json": one JSON array of id texts, the last FILE_CAPACITY ids).

#include <QSet>
#include <QString>
#include <QStringList>

class SeenNotificationIds {
public:
    static constexpr const char* FILE_NAME = "seen_notifications.json";
    static constexpr int FILE_CAPACITY = 300;
    // Memory keeps every id of the run up to this many; past it the oldest are forgotten, so a
    // server that sends endless new ids cannot grow the set without bound.
    static constexpr int MEMORY_CAPACITY = 20000;
    // A file larger than this is not read (it cannot be one that this class wrote).
    static constexpr qint64 MAX_FILE_BYTES = 1024 * 1024;

    // Replaces the set with the file's ids; a missing or unreadable file, or one that is no JSON
    // array, gives an empty set. Elements that convert to an empty text are skipped.
    void load();
    // Writes the last FILE_CAPACITY ids whole and atomically; false when the write failed (the ids
    // stay in memory).
    bool save() const;

    bool contains(const QString& id) const { return _set.contains(id); }
    // False when the id was already there (or is empty).
    bool add(const QString& id);
    int size() const { return static_cast<int>(_order.size()); }
    const QStringList& ids() const { return _order; }

private:
    QStringList _order;
    QSet<QString> _set;
};
