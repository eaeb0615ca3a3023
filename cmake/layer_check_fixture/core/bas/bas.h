#pragma once

#include "core/haut/haut.h"

struct Bas {
    Haut haut;
};
