#include "ui/editor/copy_objects_dialog.h"
