#include "core/language/condition_forms.h"
