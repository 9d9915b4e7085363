#pragma once
// A credential store in its own owner-only (0600) JSON file in the per-user folder.

#include "engine/json/Json.h"
#include "engine/storage/CredentialStore.h"

class FileCredentialStore : public CredentialStore {
public:
    static constexpr const char* FILE_NAME = "credentials.json";

    // The file FILE_NAME in the per-user folder.
    FileCredentialStore();
    explicit FileCredentialStore(const QString& file_path);

    bool write(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;
    bool remove(const QString& key) override;

    QString file_path() const { return _file_path; }

private:
    enum class FileState { Ok, Unreadable, Corrupt };

    // Tightens a file that others could read; returns false when it stays open to them.
    bool ensure_private() const;
    FileState load(Json::JsonValue& secrets) const;
    // The secrets as on disk (none when the file is damaged); nullopt when it cannot be read.
    std::optional<Json::JsonValue> load_for_change() const;
    // Deletes the file and any old copy of it; false when one of them stays.
    bool delete_file() const;
    void remove_old_copies() const;
    bool store(const Json::JsonValue& secrets) const;

    QString _file_path;
};
