#include "orvantis/yollar.h"

namespace orvantis::yollar {}  // namespace orvantis::yollar
