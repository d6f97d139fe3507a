#include "ui/editor/obj_def_dialog.h"
