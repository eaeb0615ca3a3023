#include "core/channels/channel_value.h"
