#include "orvantis/sistem/donustur.h"

namespace orvantis::donustur {}  // namespace orvantis::donustur
