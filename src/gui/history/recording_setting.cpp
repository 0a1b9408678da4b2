/*
 * Reads and writes the one stored choice of whether the window records inspections, defaulting to
 * on when nothing was saved.
 */
#include "gui/history/recording_setting.h"

#include <QSettings>

namespace gui {
namespace {

constexpr const char* kKey = "history/record";

}  // namespace

// A QSettings made on each call reads the latest saved value; a missing key gives true.
bool SavedRecording() { return QSettings().value(kKey, true).toBool(); }

void SaveRecording(bool on) { QSettings().setValue(kKey, on); }

}  // namespace gui
