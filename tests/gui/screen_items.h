// Finding and using what the window shows, for the screen tests: items by
// their objectName (in pages and in open dialogs alike), clicks at an
// item's centre, and the overview's dialogs.
#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <functional>
#include <vector>

namespace gui::testing {

inline void collectItems(QQuickItem* item, std::vector<QQuickItem*>& out) {
  out.push_back(item);
  for (QQuickItem* child : item->childItems()) collectItems(child, out);
}

// Every item of the window, popups' included while they are open.
inline std::vector<QQuickItem*> ItemsOf(QQuickWindow* window) {
  std::vector<QQuickItem*> items;
  collectItems(window->contentItem(), items);
  return items;
}

// Whether the item and every item above it are visible.
inline bool Shown(const QQuickItem* item) {
  for (; item != nullptr; item = item->parentItem()) {
    if (!item->isVisible()) return false;
  }
  return true;
}

// The items named name, in tree order; only the shown ones unless all.
inline std::vector<QQuickItem*> Named(QQuickWindow* window, const QString& name, bool all = false) {
  std::vector<QQuickItem*> found;
  for (QQuickItem* item : ItemsOf(window)) {
    if (item->objectName() == name && (all || Shown(item))) found.push_back(item);
  }
  return found;
}

// The one shown item named name, or null.
inline QQuickItem* One(QQuickWindow* window, const QString& name) {
  std::vector<QQuickItem*> found = Named(window, name);
  return found.size() == 1 ? found.front() : nullptr;
}

inline QString TextOf(const QQuickItem* item) { return item ? item->property("text").toString() : QString(); }

// A left click at the item's centre, once the layouts around it have run:
// an item made visible a moment ago is still at its old place until then.
// Only the item's own ancestors are waited for, each briefly, since a grid
// elsewhere may ask for layout again and again.
inline void Click(QQuickWindow* window, QQuickItem* item) {
  for (QQuickItem* around = item; around != nullptr; around = around->parentItem()) {
    QQuickTest::qWaitForPolish(around, 500);
  }
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Whether the overview's dialog named name is open: its body is shown.
inline bool IsOpen(QQuickWindow* window, const QString& name) { return One(window, name + "Body") != nullptr; }

// The first shown item named name inside ancestor, or null.
inline QQuickItem* Within(QQuickWindow* window, const QQuickItem* ancestor, const QString& name) {
  if (ancestor == nullptr) return nullptr;
  for (QQuickItem* item : Named(window, name)) {
    for (QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
      if (up == ancestor) return item;
    }
  }
  return nullptr;
}

// The open dialog's item named name, or null.
inline QQuickItem* InDialog(QQuickWindow* window, const QString& dialog, const QString& name) {
  return Within(window, One(window, dialog + "Body"), name);
}

}  // namespace gui::testing
