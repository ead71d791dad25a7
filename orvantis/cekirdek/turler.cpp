#include "orvantis/cekirdek/turler.h"

namespace orvantis::turler {}  // namespace orvantis::turler
