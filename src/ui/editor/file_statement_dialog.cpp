#include "ui/editor/file_statement_dialog.h"
