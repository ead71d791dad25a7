#include "orvantis/oz_denetim.h"

namespace orvantis::oz_denetim {}  // namespace orvantis::oz_denetim
