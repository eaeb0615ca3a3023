#include "core/bas/bas.h"
