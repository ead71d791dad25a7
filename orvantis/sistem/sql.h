#pragma once

namespace orvantis::sql {}  // namespace orvantis::sql
