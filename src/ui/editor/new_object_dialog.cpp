#include "ui/editor/new_object_dialog.h"
