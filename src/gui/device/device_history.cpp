// A device's part in the history: each inspection made in the window is
// recorded, and its report then shows what changed since the device's
// previous inspection.
#include <QPointer>

#include "gui/device/device_state.h"
#include "gui/history/history_recording.h"
#include "history/inspection.h"

namespace gui {

void DeviceState::recordInHistory() {
  if (!m_context.recording) return;
  m_context.recording->Record(
      m_report, m_raw, [self = QPointer<DeviceState>(this), raw = m_raw](const RecordOutcome& outcome) {
        // Only for the inspection still on show: a newer one compares anew.
        if (!self || self->m_raw != raw || !outcome.now || !outcome.before) return;
        self->Compared(*outcome.now, *outcome.before);
      });
}

void DeviceState::Compared(const history::Inspection& now, const history::Inspection& before) {
  m_recorded = std::make_shared<const history::Inspection>(now);
  m_previous = std::make_shared<const history::Inspection>(before);
  m_reportLang.clear();  // made again, now with the comparison
  rebuild();
}

}  // namespace gui
