// What every front end of the history does alike: choosing the store from
// the environment, making the record of an inspection made here, saying
// where inspections go and why one was not recorded, and the words for a
// listing's verdict and battery.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "history/inspection.h"
#include "history/location.h"
#include "inspect/checks/report.h"
#include "inspect/checks/status.h"
#include "inspect/collect/raw_data.h"

namespace history {

// Where the history is kept: flag when it is set (the command line's
// -history-db), else the TARNWICK_HISTORY_DB environment variable, else
// empty for the default file (see Store::Open).
std::string ChosenLocation(std::string_view flag = {});

// Where location points, found without opening anything: the default
// file's path for an empty location, the server and database of a URL,
// else the file. Fails when the default file has no folder or the URL
// cannot be read; the error never holds a password.
base::Result<Location> LocationOf(std::string_view location);

// The record of an inspection made on this computer: FromReport with this
// computer as the station and this program's version.
base::Result<Inspection> RecordHere(const inspect::Report& report, const inspect::RawData& raw);

// A store's error as one line without any secret of location: the store
// leaves them out itself, and this also holds for a URL that ends up in an
// error some other way. A server's messages run over several indented
// lines.
std::string ErrorLine(std::string_view location, const base::Error& err);

// A listing's verdict code in lang, and the status whose colour shows it;
// a code of a newer version of the program stands as it is, Unknown.
std::string VerdictText(const std::string& lang, const std::string& code);
inspect::Status VerdictStatus(const std::string& code);

// A recorded battery health as the report rounds it ("87%"; tenths just
// below the threshold of a worn battery); empty when none was recorded.
std::string HealthText(const std::string& lang, const std::optional<double>& health);

}  // namespace history
