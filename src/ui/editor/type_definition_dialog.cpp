#include "ui/editor/type_definition_dialog.h"
