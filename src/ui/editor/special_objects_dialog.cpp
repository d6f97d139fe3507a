#include "ui/editor/special_objects_dialog.h"
