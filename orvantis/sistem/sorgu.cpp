#include "orvantis/sistem/sorgu.h"

namespace orvantis::sorgu {}  // namespace orvantis::sorgu
