#include "engine/layout/LayoutLoader.h"

#include "engine/os/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUiLoader>
#include <QWidget>

QString LayoutLoader::resolve_path(const QString& layout_path)
{
    const QString path = layout_path.trimmed();
    if (path.isEmpty() || path.endsWith(QLatin1String(".ui"))) {
        return path;
    }
    if (path.startsWith(QLatin1String(":/")) || QFileInfo(path).isAbsolute()) {
        return path + QLatin1String(".ui");
    }
    return QLatin1String(":/") + path + QLatin1String(".ui");
}

QWidget* LayoutLoader::load(const QString& layout_path, QWidget* parent)
{
    const QString path = resolve_path(layout_path);
    if (path.isEmpty()) {
        Log::warning(QStringLiteral("[LayoutLoader] No layout path given."));
        return nullptr;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::warning(QStringLiteral("[LayoutLoader] Layout not found: %1").arg(path));
        return nullptr;
    }
    if (file.size() == 0) {
        Log::warning(QStringLiteral("[LayoutLoader] Layout is empty: %1").arg(path));
        return nullptr;
    }

    QUiLoader loader;
    // Images and other files a layout names relative to itself are found next to it.
    loader.setWorkingDirectory(QFileInfo(path).absoluteDir());
    QWidget* root = loader.load(&file, parent);
    if (!root) {
        Log::warning(QStringLiteral("[LayoutLoader] Could not load layout %1: %2")
                         .arg(path, loader.errorString()));
        return nullptr;
    }
    return root;
}
