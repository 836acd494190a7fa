#include "engine/Low.h"
#include "ui/Thing.h"
