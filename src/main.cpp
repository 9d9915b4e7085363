/*
 * Sets the application's names before the client is created, then runs the Qt event loop until it
 * ends.
 */
#include "ClientApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationName(QStringLiteral("Kelvora"));

    ClientApp client({QApplication::arguments(), false});
    client.start();
    return QApplication::exec();
}
