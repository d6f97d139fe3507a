#include "ui/editor/object_action_dialog.h"
