#include "ui/editor/wait_statement_dialog.h"
