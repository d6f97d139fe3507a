#pragma once
// Driving modal windows from a test, and compiling a project with the real DYCompile.

#include "core/files/project_writer.h"
#include "core/model/project.h"

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

namespace testsupport {

/// Acts on the next modal window of class W once it is shown; a failed check inside act
/// leaves it early, and the window is then closed so that the test does not hang.
template <typename W, typename Act> void whenUp(Act act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        const auto close = qScopeGuard([w] {
            if (w->isVisible())
                w->reject();
        });
        act(w);
    });
    timer->start();
}

/// Writes p for the compiler into dir and runs DYCompile on it: its exit code, or -1 when it
/// did not end in two minutes, -2 when it crashed, -3 when the file could not be written.
inline int compileWithDYCompile(const Project &p, const QString &dir)
{
    if (!WriteProject(p, dir + QStringLiteral("/Haus.SPG"), WriteMode::Compile))
        return -3;
    QProcess proc;
    proc.start(QStringLiteral(DOMOVIA_PROGRAM_DIR "/DYCompile"),
        { dir + QStringLiteral("/Act_File.$$$"), QStringLiteral(DOMOVIA_PROGRAM_DIR "/") });
    if (!proc.waitForFinished(120000))
        return -1;
    return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
}

} // namespace testsupport
