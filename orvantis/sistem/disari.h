#pragma once

namespace orvantis::disari {}  // namespace orvantis::disari
