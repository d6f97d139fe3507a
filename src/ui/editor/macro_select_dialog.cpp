#include "ui/editor/macro_select_dialog.h"
