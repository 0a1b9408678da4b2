// The text a user is shown for an error, in the user's language. Known
// conditions (usbmuxd missing, pairing answers, analytics results, failed
// collection steps) get a catalogue message; anything else shows the error's
// own text.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace inspect {

// The phone was unplugged while it was read: in a report's unread items,
// "the report is incomplete"; as the error that ended a reading, that it
// must be connected again.
extern const base::Error ErrDisconnected;
extern const base::Error ErrDisconnectedUnread;

std::string ErrorText(std::string_view lang, const base::Error& err);

}  // namespace inspect
