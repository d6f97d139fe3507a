#include "ui/editor/program_highlighter.h"
