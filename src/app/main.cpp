/*
 * Starts the workstation program: it builds the exception-catching application, sets the names Qt
 * uses for settings, creates a TMainF window and sends it any exception that escapes event
 * handling, then runs the event loop.
 */
#include "app/domovia_application.h"
#include "core/model/product.h"
#include "ui/shell/main_window.h"

int main(int argc, char *argv[])
{
    DomoviaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DomoviaNX"));
    QApplication::setOrganizationName(QStringLiteral("Velmarin"));
    QApplication::setApplicationDisplayName(kProductTitle);
    TMainF window;
    // The handler captures window by reference; both live until main returns, so the window
    // outlives every event the loop delivers.
    app.setUnexpectedErrorHandler([&window](const QString &className, const QString &message) {
        window.handleUnexpectedError(className, message);
    });
    // The first timer tick runs the start-up sequence with these.
    window.setStartArguments(QApplication::arguments().mid(1));
    window.show();
    return app.exec();
}
