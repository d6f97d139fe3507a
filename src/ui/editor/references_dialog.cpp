#include "ui/editor/references_dialog.h"
