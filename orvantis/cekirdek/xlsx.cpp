#include "orvantis/cekirdek/xlsx.h"

namespace orvantis::xlsx {}  // namespace orvantis::xlsx
