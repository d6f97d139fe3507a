#include "ui/editor/email_statement_dialog.h"
