#include "core/language/statement_forms.h"
