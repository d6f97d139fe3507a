#include "shell/main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DomoviaNX"));
    QApplication::setOrganizationName(QStringLiteral("Velmarin"));
    TMainF window;
    window.show();
    window.startUp(QApplication::arguments().mid(1));
    return app.exec();
}
