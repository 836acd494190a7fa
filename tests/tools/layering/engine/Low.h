// The engine reaching up into the table: not allowed.
#include "table/High.h"
