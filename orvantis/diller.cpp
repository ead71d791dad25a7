#include "orvantis/diller.h"

namespace orvantis::diller {}  // namespace orvantis::diller
