#pragma once

namespace orvantis::sorgu {}  // namespace orvantis::sorgu
