#include "ui/editor/macro_editor_dialog.h"
