#include "core/model/wait_ms.h"

#include <QEventLoop>
#include <QTimer>

void waitMs(int ms, UserInput input)
{
    QEventLoop loop;
    QTimer::singleShot(qMax(0, ms), &loop, &QEventLoop::quit);
    loop.exec(
        input == UserInput::HeldBack ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}
