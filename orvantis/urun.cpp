#include "orvantis/urun.h"

namespace orvantis::urun {}  // namespace orvantis::urun
