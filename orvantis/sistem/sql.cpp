#include "orvantis/sistem/sql.h"

namespace orvantis::sql {}  // namespace orvantis::sql
