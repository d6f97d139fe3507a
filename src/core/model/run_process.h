#pragma once
// Running a companion program and waiting for it without freezing the windows.

#include "core/model/wait_ms.h"

class QProcess;

/// Starts process (program, arguments and channels set by the caller) and waits in a local
/// event loop until it ends, fails to start, or timeoutMs passes (below 0: no limit).
/// True when it ran and ended; false when it could not start or still runs at the time-out
/// (it is left running: the caller decides).
bool runProcess(QProcess &process, int timeoutMs, UserInput input);
