#include "ui/editor/condition_dialog.h"
