// Flowing laid-out pieces of a document onto pages. A piece is kept whole
// on one page whenever it fits on one; only a piece taller than a whole page
// is split, and then only between its text lines, so that no line is ever
// cut at a page break.
#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

class QPainter;

namespace gui {

// The top and bottom of one text line inside a block.
using LineSpan = std::pair<qreal, qreal>;

// A piece laid out for the page's width, drawn with its top-left corner at
// (0, 0). Its height includes the space it wants around it.
struct Block {
  qreal height = 0;
  // Every text line the block draws; a block taller than a page is split
  // only where no line is crossed.
  std::vector<LineSpan> lines;
  std::function<void(QPainter&)> paint;
  // A heading: it never ends a page, it goes to the next page with what
  // follows it.
  bool keepWithNext = false;
  // Drawn first on a page that this block starts, such as the column titles
  // of a table that runs on; null for none.
  const Block* runningHeader = nullptr;
};

// The part of a block between from and to (block coordinates), drawn at y
// below the top of the page's text area.
struct Placement {
  const Block* block;
  qreal y;
  qreal from;
  qreal to;
  bool Whole() const { return from == 0 && to == block->height; }
};

using PagePlan = std::vector<Placement>;

// The pages the blocks fill, in order, for a text area pageHeight tall;
// always at least one page. The blocks must outlive the plan.
std::vector<PagePlan> FlowIntoPages(const std::vector<Block>& blocks, qreal pageHeight);

}  // namespace gui
