#include "orvantis/cekirdek/arama.h"

namespace orvantis::arama {}  // namespace orvantis::arama
