#pragma once
// The rules of the statement dialogs: which face, actions and values an object offers, how a
// dialog's choices become a statement text and how an old line is taken apart again. The
// dialogs only show what these functions decide.

enum class FileMode { Audio, Program };

enum class MacroSelectMode { Call, Start, Choose, DeviceTime, NoSend };
