#include "engine/Low.h"
