#include "core/crdt/crdt_bridge.h"
