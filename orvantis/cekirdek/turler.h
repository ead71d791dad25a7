#pragma once

namespace orvantis::turler {}  // namespace orvantis::turler
