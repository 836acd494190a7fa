#include "framework/Allowed.h"
