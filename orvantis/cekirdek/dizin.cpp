#include "orvantis/cekirdek/dizin.h"

namespace orvantis::dizin {}  // namespace orvantis::dizin
