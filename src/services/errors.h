// The conditions that callers of the service clients tell apart. Compare
// them with base::Is, never by text.
#pragma once

#include "base/error.h"

namespace services {

// "service connection unusable after an earlier error": every request on a
// broken AFC or diagnostics client fails with it at once.
extern const base::Error ErrServiceBroken;

// "MobileGestalt queries are disabled on this iOS version".
extern const base::Error ErrGestaltDisabled;

// "the device holds no analytics logs".
extern const base::Error ErrNoAnalyticsLogs;

// "the analytics logs hold no battery records".
extern const base::Error ErrNoBatteryRecords;

}  // namespace services
