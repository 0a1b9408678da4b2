#include "gui/pdf/page_flow.h"

#include <algorithm>

namespace gui {
namespace {

// Where a block may be cut after from and at most at limit: the block's end
// when it fits, else the lowest line bottom that no other line straddles;
// from itself when there is none.
qreal lastCut(const Block& b, qreal from, qreal limit) {
  qreal best = from;
  for (const LineSpan& line : b.lines) {
    const qreal bottom = line.second;
    if (bottom <= from || bottom > limit || bottom <= best) continue;
    const bool crossed = std::any_of(b.lines.begin(), b.lines.end(),
                                     [&](const LineSpan& other) { return other.first < bottom && bottom < other.second; });
    if (!crossed) best = bottom;
  }
  if (b.height <= limit) best = b.height;
  return best;
}

// The height that must fit beside a heading: the next block, or its first
// line when it is taller than a page and will be split anyway.
qreal firstPiece(const Block& b, qreal pageHeight) {
  if (b.height <= pageHeight || b.lines.empty()) return std::min(b.height, pageHeight);
  return b.lines.front().second;
}

class flow {
 public:
  explicit flow(qreal pageHeight) : m_height(pageHeight), m_pages(1) {}

  void add(const std::vector<Block>& blocks, size_t i) {
    const Block& b = blocks[i];
    if (m_y > m_top && m_y + need(blocks, i) > m_height) newPage();
    startPage(b);
    if (m_y + b.height <= m_height) {
      put(b, 0, b.height);
      return;
    }
    split(b);
  }

  std::vector<PagePlan> take() { return std::move(m_pages); }

 private:
  // The room block i needs: itself, the headings that follow it in a
  // chain, and the first piece of what they head; at most a page.
  qreal need(const std::vector<Block>& blocks, size_t i) const {
    qreal total = std::min(blocks[i].height, m_height);
    for (size_t j = i; blocks[j].keepWithNext && j + 1 < blocks.size() && total < m_height; ++j) {
      const Block& next = blocks[j + 1];
      total += next.keepWithNext ? next.height : firstPiece(next, m_height);
    }
    return std::min(total, m_height);
  }

  void newPage() {
    m_pages.emplace_back();
    m_y = 0;
    m_top = 0;
  }

  // A block that begins a page brings its running header along.
  void startPage(const Block& b) {
    if (m_y == 0 && b.runningHeader && b.runningHeader->height < m_height / 2) {
      put(*b.runningHeader, 0, b.runningHeader->height);
      m_top = m_y;
    }
  }

  void put(const Block& b, qreal from, qreal to) {
    m_pages.back().push_back(Placement{&b, m_y, from, to});
    m_y += to - from;
  }

  // A block taller than the room left: as many whole lines as fit on each
  // page. A single line taller than a page is the one thing that is cut.
  void split(const Block& b) {
    qreal from = 0;
    while (from < b.height) {
      qreal cut = lastCut(b, from, from + (m_height - m_y));
      if (cut == from && m_y > m_top) {
        newPage();
        startPage(b);
        continue;
      }
      if (cut == from) cut = std::min(b.height, from + m_height);
      put(b, from, cut);
      from = cut;
      if (from < b.height) {
        newPage();
        startPage(b);
      }
    }
  }

  qreal m_height;
  qreal m_y = 0;
  qreal m_top = 0;  // where the page's own blocks begin, below a running header
  std::vector<PagePlan> m_pages;
};

}  // namespace

std::vector<PagePlan> FlowIntoPages(const std::vector<Block>& blocks, qreal pageHeight) {
  flow pages(pageHeight);
  for (size_t i = 0; i < blocks.size(); ++i) pages.add(blocks, i);
  return pages.take();
}

}  // namespace gui
