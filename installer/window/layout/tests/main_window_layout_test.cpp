// The main window's layout table turned into pixels, at the design's 96 dpi and at 120 dpi, where
// scaling rounds: an anchored edge must lie where the scaled positions put it, not where a scaled
// distance would. The window's own tests under Wine see 96 dpi only.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "installer/window/layout/main_window_layout.h"

namespace {

// ScaleDesign at a resolution: MulDiv(designPixels, dpi, 96), which rounds halves up for the
// positive numbers of the layout.
DesignScale AtDpi(int dpi) {
  return [dpi](int designPixels) { return (designPixels * dpi + 48) / 96; };
}

const DesignRect& RowOf(FormControl control) {
  for (const DesignRect& row : kFormLayout) {
    if (row.Control == control) return row;
  }
  for (const DesignRect& row : kPanelLayout) {
    if (row.Control == control) return row;
  }
  throw std::logic_error("control without a row");
}

bool InPanel(FormControl control) {
  for (const DesignRect& row : kPanelLayout) {
    if (row.Control == control) return true;
  }
  return false;
}

std::string Show(const PixelRect& r) {
  return "{" + std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.Width) + ", " +
         std::to_string(r.Height) + "}";
}

struct Placement {
  const char* name;
  int dpi;
  FormSize size;
  FormControl control;
  PixelRect expected;
};

TEST(MainWindowLayout, PlacesEveryControlByItsDesignRectangleAnchorsAndThePanelsWidth) {
  using C = FormControl;
  const Placement rows[] = {
      // 96 dpi, the window enlarged and the splitter dragged 100 pixels to the right.
      {"panel", 96, {980, 700, 470}, C::LeftPanel, {0, 0, 470, 700}},
      {"splitter on the panel's edge", 96, {980, 700, 470}, C::Splitter, {470, 0, 8, 700}},
      {"log behind the splitter, to the right edge", 96, {980, 700, 470}, C::Log, {478, 0, 502, 700}},
      {"page control keeps its distance to all four edges", 96, {980, 700, 470}, C::PageTabs, {0, 0, 468, 639}},
      {"chk_all stays over the tab row", 96, {980, 700, 470}, C::chk_all, {246, 2, 45, 20}},
      {"install button keeps its distance to the bottom", 96, {980, 700, 470}, C::btnInstall, {30, 654, 131, 28}},
      {"pause button keeps its distance to the bottom", 96, {980, 700, 470}, C::btnPause, {198, 654, 131, 28}},
      {"the measuring label stays", 96, {980, 700, 470}, C::MeasureLabel, {151, 6, 40, 15}},
      {"log no narrower than nothing", 96, {300, 426, 370}, C::Log, {378, 0, 0, 426}},
      // 120 dpi: every design number scaled by 1.25, halves rounded up.
      {"panel at 120 dpi", 120, {1000, 800, 463}, C::LeftPanel, {0, 0, 463, 800}},
      {"splitter at 120 dpi", 120, {1000, 800, 463}, C::Splitter, {463, 0, 10, 800}},
      {"log at 120 dpi", 120, {1000, 800, 463}, C::Log, {473, 0, 527, 800}},
      // Height 800 - (533 - 456); the scaled distance of 61, 76, would make it 724.
      {"page control at 120 dpi", 120, {1000, 800, 463}, C::PageTabs, {0, 0, 460, 723}},
      {"chk_all at 120 dpi", 120, {1000, 800, 463}, C::chk_all, {308, 3, 56, 25}},
      // 800 - (533 - 475)
      {"install button at 120 dpi", 120, {1000, 800, 463}, C::btnInstall, {38, 742, 164, 35}},
      {"pause button at 120 dpi", 120, {1000, 800, 463}, C::btnPause, {248, 742, 164, 35}},
      {"the measuring label at 120 dpi", 120, {1000, 800, 463}, C::MeasureLabel, {189, 8, 50, 19}},
      {"log no narrower than nothing at 120 dpi", 120, {400, 800, 463}, C::Log, {473, 0, 0, 800}},
  };
  for (const Placement& row : rows) {
    const DesignRect& design = RowOf(row.control);
    const PixelRect got = InPanel(row.control) ? PlaceInPanel(design, row.size, AtDpi(row.dpi))
                                               : PlaceInForm(design, row.size, AtDpi(row.dpi));
    EXPECT_EQ(Show(got), Show(row.expected)) << row.name;
  }
}

TEST(MainWindowLayout, TheSplitterKeepsThePanelBetweenItsDesignWidthAndASliverOfLog) {
  struct Row {
    const char* name;
    int dpi, width, clientWidth, expected;
  };
  const Row rows[] = {
      {"inside the limits", 96, 470, 980, 470},
      {"not below the design width", 96, 300, 980, 370},
      {"the log pane keeps 30 beside the splitter's 8", 96, 5000, 980, 942},
      {"too narrow for both: the design width wins", 96, 500, 300, 370},
      {"not below the design width at 120 dpi", 120, 300, 1000, 463},
      {"the log pane keeps 38 scaled at 120 dpi", 120, 5000, 1000, 952},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ClampPanelWidth(row.width, row.clientWidth, AtDpi(row.dpi)), row.expected) << row.name;
  }
}

}  // namespace
