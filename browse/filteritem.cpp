#include "filteritem.h"
