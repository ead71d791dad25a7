#include "orvantis/ayar.h"

namespace orvantis::ayar {}  // namespace orvantis::ayar
