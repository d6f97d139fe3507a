#pragma once
// Waiting without freezing the windows: a local event loop keeps painting, timers and
// sockets going while the caller waits. Every wait of the core and the windows goes through
// here or through runProcess.

/// Whether clicks and keys reach the windows during a wait. Held back, they wait in the
/// queue until the wait is over.
enum class UserInput { HeldBack, Allowed };

/// Returns after ms milliseconds, running a local event loop meanwhile.
void waitMs(int ms, UserInput input);
