#include "ui/editor/central_editor_window.h"
