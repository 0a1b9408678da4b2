#include "inspect/collect/raw_data.h"

namespace inspect {

void RawData::fail(Step step, const std::optional<base::Error>& err) {
  if (err) Errors.push_back(MakeStepError(step, {}, *err));
}

}  // namespace inspect
