// The grade of a check. The zero value is "unknown"; severity runs
// pass < info < unknown < warn < fail.
#pragma once

#include <string>
#include <string_view>

namespace inspect {

enum class Status : int { Unknown = 0, Pass = 1, Info = 2, Warn = 3, Fail = 4 };

// "unknown", "pass", "info", "warn" or "fail"; any other value is "unknown".
std::string StatusString(Status s);
// The localised label ("Pass", "Warning", …).
std::string StatusLabel(Status s, std::string_view lang);
// 0 pass, 1 info, 2 unknown (and any other value), 3 warn, 4 fail.
int SeverityRank(Status s);
// The more serious of held and next; on equal rank held stays.
Status Worse(Status held, Status next);

}  // namespace inspect
