#include "ui/editor/modal_statement_dialogs.h"
