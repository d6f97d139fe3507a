#include "core/model/run_process.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

bool runProcess(QProcess &process, int timeoutMs, UserInput input)
{
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (timeoutMs >= 0)
        deadline.start(qMax(1, timeoutMs));
    process.start();
    // A start that fails at once has already reported it: the loop would wait for nothing.
    if (process.state() != QProcess::NotRunning)
        loop.exec(input == UserInput::HeldBack ? QEventLoop::ExcludeUserInputEvents
                                               : QEventLoop::AllEvents);
    QObject::disconnect(&process, nullptr, &loop, nullptr);
    return process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart;
}
