#include "core/haut/haut.h"
#include "design/vue.h"
