#include "core/language/macro_edit_list.h"
