#include "orvantis/sistem/paket.h"

namespace orvantis::paket {}  // namespace orvantis::paket
