/*
 * Defines the four sentinel errors declared in errors.h, each built once at static initialisation
 * from its message text, so every client reports the same sentinel for its condition.
 */
#include "services/errors.h"

namespace services {

const base::Error ErrServiceBroken = base::Error::Sentinel("service connection unusable after an earlier error");
const base::Error ErrGestaltDisabled = base::Error::Sentinel("MobileGestalt queries are disabled on this iOS version");
const base::Error ErrNoAnalyticsLogs = base::Error::Sentinel("the device holds no analytics logs");
const base::Error ErrNoBatteryRecords = base::Error::Sentinel("the analytics logs hold no battery records");

}  // namespace services
