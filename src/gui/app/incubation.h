// How the window makes its screens in the background: a few milliseconds of
// creating objects per turn of the event loop, for as long as any are being
// made. Qt's own controller works in slices of a third of a frame, doubled,
// and runs them back to back with the frame that follows; a shorter slice
// leaves the window free to draw and answer sooner.
#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

namespace gui {

class ScreenIncubation : public QObject, public QQmlIncubationController {
 public:
  static constexpr int kSliceMillis = 4;

  ScreenIncubation();

 protected:
  void incubatingObjectCountChanged(int count) override;

 private:
  QTimer m_turns;  // a zero timer: one slice per turn of the loop
};

}  // namespace gui
