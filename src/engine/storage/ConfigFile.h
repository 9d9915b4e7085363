#pragma once
// A sectioned key-value settings file ("settings.cfg") with typed values: text, int, float, bool.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class ConfigFile {
public:
    enum class LoadResult { Ok, Missing, Unreadable };

    // Replaces the contents with the file's. A line that cannot be read (no section, no "=", a
    // bad name, a broken quoted text, bytes that are not UTF-8) is skipped with a warning and the
    // rest is kept, so one damaged line never costs the other settings. Missing and Unreadable
    // (the file itself cannot be read) leave the object empty.
    LoadResult load(const QString& path);
    // Writes the whole file atomically, readable by its owner only.
    bool save(const QString& path) const;

    // Every writer loads, sets its own keys and saves the whole file, so keys it does not know
    // survive. A file that exists but cannot be read is not overwritten: false is returned.
    static bool update(const QString& path, const std::function<void(ConfigFile&)>& apply);

    bool has_section(const QString& section) const;
    bool has_section_key(const QString& section, const QString& key) const;

    // The stored value (a QString, qint64, double or bool), or the default when absent.
    QVariant get_value(const QString& section, const QString& key,
                       const QVariant& default_value = {}) const;

    // Typed reads. A value of another type converts where that is unambiguous (3 <-> 3.0,
    // "42" -> 42, true -> 1, "true" -> true); anything else gives the default.
    QString get_text(const QString& section, const QString& key, const QString& default_value = {}) const;
    qint64 get_int(const QString& section, const QString& key, qint64 default_value = 0) const;
    double get_float(const QString& section, const QString& key, double default_value = 0.0) const;
    bool get_bool(const QString& section, const QString& key, bool default_value = false) const;

    // Accepts QString, int, qint64, double and bool (and their close kin). Names are limited to
    // [A-Za-z0-9_.-]; another name, another type or a non-finite float is refused with a warning.
    bool set_value(const QString& section, const QString& key, const QVariant& value);

    void erase_section_key(const QString& section, const QString& key);
    void erase_section(const QString& section);

    // In insertion order.
    QStringList sections() const;
    QStringList section_keys(const QString& section) const;

    static bool is_valid_name(const QString& name);

private:
    struct Entry {
        QString key;
        QVariant value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    const Section* find_section(const QString& name) const;
    Section* find_section(const QString& name);
    const Entry* find_entry(const QString& section, const QString& key) const;

    // Returns the numbers (from 1) of the lines it skipped.
    QList<int> parse(const QByteArray& bytes);
    // One "key=value" line into the current section; false when it cannot be read.
    bool parse_entry(Section& section, const QString& line);
    QByteArray serialize() const;

    QList<Section> _sections;
};
