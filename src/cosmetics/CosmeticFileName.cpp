/*
 * Decides by whitelist which names may be used in the file system, and encodes URL paths.
 * path_inside relies on is_safe_file_name first and then checks the resolved path as a second
 * barrier.
 */
#include "cosmetics/CosmeticFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

bool is_id_char(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'-';
}

}  // namespace

bool CosmeticFileName::is_safe_id(const QString& id)
{
    if (id.isEmpty() || id.size() > MAX_NAME_CHARS) {
        return false;
    }
    for (const QChar c : id) {
        if (!is_id_char(c)) {
            return false;
        }
    }
    return true;
}

bool CosmeticFileName::is_safe_file_name(const QString& name)
{
    if (name.isEmpty() || name.size() > MAX_NAME_CHARS) {
        return false;
    }
    // "hat.glb" is tested as "hat" and "glb"; ".glb" fails because its first half is empty.
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0) {
        return is_safe_id(name);
    }
    if (name.indexOf(u'.', dot + 1) >= 0) {
        return false;
    }
    return is_safe_id(name.left(dot)) && is_safe_id(name.mid(dot + 1));
}

QString CosmeticFileName::path_inside(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || !is_safe_file_name(name)) {
        return {};
    }
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString path = QDir::cleanPath(root + u'/' + name);
    // The "/" after root keeps a sibling such as "/cachex" from passing for "/cache"; the second
    // test also rules out subfolders.
    if (!path.startsWith(root + u'/') || QFileInfo(path).absolutePath() != root) {
        return {};
    }
    return path;
}

QString CosmeticFileName::encode_path(const QString& path)
{
    // "/a b/c" becomes "/a%20b/c".
    QStringList parts = path.split(u'/');
    for (QString& part : parts) {
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    }
    return parts.join(u'/');
}
