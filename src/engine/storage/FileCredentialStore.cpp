/*
 * Keeps all secrets as one JSON object of key and text pairs in a single owner-only file. Nothing
 * is cached: each operation loads the file again, and a change rewrites it whole through
 * AtomicFile. The loaded state steers what follows: a missing file counts as an empty object, a
 * damaged one is replaced by a write, and an unreadable one blocks a write but is deleted by a
 * removal.
 */
#include "engine/storage/FileCredentialStore.h"

#include "engine/os/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/UserData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Any of these bits means that someone besides the owner has access: mode 0640 matches through
// ReadGroup, 0600 does not.
constexpr QFileDevice::Permissions OTHERS_MASK = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                 | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                 | QFileDevice::WriteOther | QFileDevice::ExeOther;

}  // namespace

FileCredentialStore::FileCredentialStore()
    : FileCredentialStore(UserData::path(QLatin1String(FILE_NAME)))
{
}

FileCredentialStore::FileCredentialStore(const QString& file_path)
    : _file_path(file_path)
{
    // Without a path load() reports Unreadable, so reads give nothing and writes and removals
    // return false.
    if (_file_path.isEmpty()) {
        Log::warning("FileCredentialStore: no place for the credential file; secrets will not be kept.");
        return;
    }
    ensure_private();
}

// True when there is nothing to tighten, which includes a file that does not exist yet.
bool FileCredentialStore::ensure_private() const
{
    const QFileInfo info(_file_path);
    if (!info.isFile()) {
        return true;
    }
    if ((QFile::permissions(_file_path) & OTHERS_MASK) == 0) {
        return true;
    }
    const bool fixed = QFile::setPermissions(
        _file_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    if (fixed) {
        Log::warning("FileCredentialStore: " + _file_path + " was readable by others; made it owner-only.");
    } else {
        Log::warning("FileCredentialStore: " + _file_path + " is readable by others and cannot be made private.");
    }
    return fixed;
}

FileCredentialStore::FileState FileCredentialStore::load(Json::JsonValue& secrets) const
{
    // Set first, so a caller gets an empty object, never half-read data, whenever the result is
    // not Ok.
    secrets = Json::JsonValue::object();
    if (_file_path.isEmpty()) {
        return FileState::Unreadable;
    }
    const QFileInfo info(_file_path);
    if (!info.exists()) {
        return FileState::Ok;
    }
    // Checked again at each load, since the permissions may have changed after construction.
    ensure_private();
    const std::optional<QByteArray> bytes = AtomicFile::read(_file_path);
    if (!bytes) {
        return FileState::Unreadable;
    }
    Json::JsonValue parsed = Json::parse(*bytes);
    // Valid JSON of another kind, such as a list, is Corrupt too, because keys can be looked up
    // only in an object.
    if (!parsed.is_object()) {
        return FileState::Corrupt;
    }
    secrets = std::move(parsed);
    return FileState::Ok;
}

// Gives the object a write may build on, or nullopt when the file must be left alone: writing over
// contents that merely could not be read would lose the other secrets.
std::optional<Json::JsonValue> FileCredentialStore::load_for_change() const
{
    Json::JsonValue secrets;
    switch (load(secrets)) {
    case FileState::Ok: return secrets;
    case FileState::Corrupt:
        // Nothing in it can be read back, and a copy kept aside could keep a secret on disk for
        // good: it is replaced.
        Log::warning("FileCredentialStore: " + _file_path + " is damaged; it is replaced.");
        return Json::JsonValue::object();
    case FileState::Unreadable: return std::nullopt;
    }
    return std::nullopt;
}

bool FileCredentialStore::delete_file() const
{
    // Done before the early return, so old copies go even if the main file is already gone.
    remove_old_copies();
    // exists() is false for a link whose target is missing; the second test makes sure the link
    // itself is removed.
    if (!QFileInfo::exists(_file_path) && !QFileInfo(_file_path).isSymLink()) {
        return true;
    }
    if (!QFile::remove(_file_path)) {
        Log::warning("FileCredentialStore: cannot delete " + _file_path + "; a secret may remain in it.");
        return false;
    }
    return true;
}

void FileCredentialStore::remove_old_copies() const
{
    // Earlier versions moved a damaged file aside as "<name>.corrupt[.N]" instead of replacing it.
    const QFileInfo info(_file_path);
    const QStringList copies = info.dir().entryList({info.fileName() + QStringLiteral(".corrupt*")},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& copy : copies) {
        if (!QFile::remove(info.dir().filePath(copy))) {
            Log::warning("FileCredentialStore: cannot delete the old copy " + info.dir().filePath(copy));
        }
    }
}

bool FileCredentialStore::store(const Json::JsonValue& secrets) const
{
    return AtomicFile::write(_file_path, Json::dump_compact(secrets), AtomicFile::Access::OwnerOnly);
}

bool FileCredentialStore::write(const QString& key, const QString& secret)
{
    std::optional<Json::JsonValue> secrets = load_for_change();
    if (!secrets) {
        Log::warning("FileCredentialStore: cannot update " + _file_path);
        return false;
    }
    (*secrets)[Json::from_qstring(key)] = Json::from_qstring(secret);
    if (!store(*secrets)) {
        return false;
    }
    // Only after the new file is in place; a failed write leaves the copies untouched.
    remove_old_copies();
    return true;
}

std::optional<QString> FileCredentialStore::read(const QString& key)
{
    Json::JsonValue secrets;
    if (load(secrets) != FileState::Ok) {
        Log::warning("FileCredentialStore: cannot read " + _file_path);
        return std::nullopt;
    }
    // Tested before indexing, so the lookup below picks a value that is there. A value that is not
    // text is treated as absent.
    if (!Json::has(secrets, Json::from_qstring(key))) {
        return std::nullopt;
    }
    const Json::JsonValue& value = secrets[Json::from_qstring(key)];
    if (!value.is_string()) {
        return std::nullopt;
    }
    return Json::to_qstring(value.get_ref<const std::string&>());
}

bool FileCredentialStore::remove(const QString& key)
{
    Json::JsonValue secrets;
    const FileState state = load(secrets);
    if (state != FileState::Ok) {
        // The secret may be in what cannot be read: the whole file goes, so none is left on disk.
        return !_file_path.isEmpty() && delete_file();
    }
    // Runs before the key is looked up, because an old copy may hold the secret even when the
    // current file does not.
    remove_old_copies();
    const std::string name = Json::from_qstring(key);
    if (!Json::has(secrets, name)) {
        return true;
    }
    secrets.erase(name);
    // If this fails, the old file still stands with the secret in it, and the caller learns so
    // from false.
    return store(secrets);
}
