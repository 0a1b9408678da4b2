/*
 * Runs QML incubation from a zero-interval timer, one short slice per loop turn, for as long as
 * objects are incubating.
 */
#include "gui/app/incubation.h"

namespace gui {

ScreenIncubation::ScreenIncubation() {
  m_turns.setInterval(0);
  QObject::connect(&m_turns, &QTimer::timeout, this, [this] { incubateFor(kSliceMillis); });
}

void ScreenIncubation::incubatingObjectCountChanged(int count) {
  if (count > 0 && !m_turns.isActive()) m_turns.start();
  // Stopping at zero keeps the timer from firing with nothing to do.
  if (count == 0) m_turns.stop();
}

}  // namespace gui
