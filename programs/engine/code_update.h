#pragma once
// How the engine takes new code from the workstation: the key file it checks transfers
// against, and the restart on the code once it is in place.

#include <QString>

/// Runloop --schluessel "<Projekt>.CEP": reads the workstation's key (64 hex digits) from
/// standard input and writes it as the key file beside the code file. Returns the exit code.
int SetUpTransferKey(const QString &codeFile);

/// Replaces this process by a fresh start of the same program with the same arguments, so the
/// new code starts exactly as the first did (same process id for a service manager). Returns
/// only on failure, with the exit code.
int RestartEngine(char *argv[]);
