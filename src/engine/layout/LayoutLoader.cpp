#include "engine/layout/LayoutLoader.h"

#include "engine/os/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUiLoader>
#include <QWidget>

#include <utility>

namespace {

QHash<QString, LayoutLoader::WidgetFactory>& widget_classes()
{
    static QHash<QString, LayoutLoader::WidgetFactory> classes;
    return classes;
}

// Qt's own loader, asked first for the program's registered classes.
class ProgramUiLoader : public QUiLoader {
public:
    QWidget* createWidget(const QString& class_name, QWidget* parent, const QString& name) override
    {
        const auto found = widget_classes().constFind(class_name);
        if (found == widget_classes().constEnd()) {
            return QUiLoader::createWidget(class_name, parent, name);
        }
        QWidget* widget = (*found)(parent);
        if (widget) {
            widget->setObjectName(name);
        }
        return widget;
    }
};

}  // namespace

void LayoutLoader::register_widget_class(const QString& class_name, WidgetFactory factory)
{
    if (factory) {
        widget_classes().insert(class_name, std::move(factory));
    } else {
        widget_classes().remove(class_name);
    }
}

bool LayoutLoader::has_widget_class(const QString& class_name)
{
    return widget_classes().contains(class_name);
}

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

    // Qt's loader loads every Qt Designer widget plugin it finds under the library paths when it
    // is made (the Qt Quick widget's brings Qt Quick and QML along: megabytes and tens of
    // milliseconds). The layouts use Qt's own widgets and the program's classes only, so the
    // loader is made while the library paths name no folder.
    const QStringList library_paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    ProgramUiLoader loader;
    QCoreApplication::setLibraryPaths(library_paths);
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
