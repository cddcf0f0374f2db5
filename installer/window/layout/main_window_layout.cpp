/*
 * Turns design rectangles into pixel rectangles axis by axis according to their anchors. It places
 * form rows around the splitter's panel width and limits the width the splitter may give the
 * panel.
 */
#include "installer/window/layout/main_window_layout.h"

namespace {

struct Span {
  int Position, Length;
};

// One axis of a control designed at position, length long, in a parent designed designSize long
// that is now size long; nearAnchor and farAnchor say which of the parent's edges it is anchored
// to.
Span Anchored(int position, int length, bool nearAnchor, bool farAnchor, int designSize, int size,
              const DesignScale& s) {
  // When a control is anchored only to the far edge, its scaled distance to that edge is kept; in
  // every other case it starts at its scaled position. With both anchors the control stretches:
  // for PageTabs at identity scale in a panel 500 wide, the start is 0 and the width is 500 - (370
  // - 368) - 0 = 498.
  const int start = nearAnchor || !farAnchor ? s(position) : size - (s(designSize) - s(position));
  if (!(nearAnchor && farAnchor)) return {start, s(length)};
  return {start, size - (s(designSize) - s(position + length)) - start};
}

}  // namespace

PixelRect PlaceInPanel(const DesignRect& row, const FormSize& size, const DesignScale& scale) {
  const Span x = Anchored(row.X, row.Width, row.Anchors & akLeft, row.Anchors & akRight, kPanelMinWidth,
                          size.PanelWidth, scale);
  const Span y = Anchored(row.Y, row.Height, row.Anchors & akTop, row.Anchors & akBottom, kDesignClientHeight,
                          size.ClientHeight, scale);
  return {x.Position, y.Position, x.Length, y.Length};
}

PixelRect PlaceInForm(const DesignRect& row, const FormSize& size, const DesignScale& scale) {
  const Span y = Anchored(row.Y, row.Height, row.Anchors & akTop, row.Anchors & akBottom, kDesignClientHeight,
                          size.ClientHeight, scale);
  // The panel takes the splitter's width, whatever its design width is.
  if (row.Control == FormControl::LeftPanel) return {scale(row.X), y.Position, size.PanelWidth, y.Length};
  // Controls right of the panel move with its edge: the splitter starts at PanelWidth + scale(0),
  // and the log at PanelWidth + scale(8).
  const int left = size.PanelWidth + scale(row.X - kPanelMinWidth);
  if (!(row.Anchors & akRight)) return {left, y.Position, scale(row.Width), y.Length};
  // The right edge keeps its scaled distance to the client's right edge. At identity scale, with a
  // client 800 wide and a panel 400 wide, the log runs from 408 to 800 and is 392 wide.
  const int right = size.ClientWidth - (scale(kDesignClientWidth) - scale(row.X + row.Width));
  return {left, y.Position, right > left ? right - left : 0, y.Length};
}

// The minimum is applied last, so it wins: at identity scale with a client 380 wide the maximum is
// 342, and the result is 370.
int ClampPanelWidth(int width, int clientWidth, const DesignScale& scale) {
  const int maxWidth = clientWidth - scale(kSplitterWidth + kLogMinWidth);
  const int minWidth = scale(kPanelMinWidth);
  if (width > maxWidth) width = maxWidth;
  if (width < minWidth) width = minWidth;
  return width;
}
