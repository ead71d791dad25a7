#pragma once

namespace orvantis::xlsx {}  // namespace orvantis::xlsx
