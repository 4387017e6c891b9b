#include "game/util/vector_extension_methods.h"
