#include "orvantis/sistem/disari.h"

namespace orvantis::disari {}  // namespace orvantis::disari
