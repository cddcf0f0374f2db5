// The main window's layout: every control's design rectangle (pixels at 96 dpi in its parent's
// client area) with the edges of the parent it keeps its distance to, and the arithmetic that
// turns them into pixels for a client area of any size at any resolution. The window scales
// design pixels to its screen and moves its controls itself; the numbers are all here.
//
//   the form, 600 x 426:  LeftPanel (0..370) | Splitter (370..378) | Log (378..600)
//   LeftPanel:            PageTabs with the views, chk_all over its tab row, btnInstall
//                         and btnPause at the bottom, the invisible label MeasureLabel
#pragma once

#include <functional>

// The controls the layout places.
enum class FormControl { LeftPanel, Splitter, Log, PageTabs, chk_all, btnInstall, btnPause, MeasureLabel };

// The edges of its parent a control keeps its distance to when the parent is resized.
enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// One control as designed: position and size in design pixels in its parent's client area.
struct DesignRect {
  FormControl Control;
  int X, Y, Width, Height;
  unsigned Anchors;  // Anchor flags
};

// The form's client area as designed.
inline constexpr int kDesignClientWidth = 600;
inline constexpr int kDesignClientHeight = 426;
// The panel's design width, which is also the narrowest the splitter makes it.
inline constexpr int kPanelMinWidth = 370;
inline constexpr int kSplitterWidth = 8;
// Space the log pane keeps when the splitter is dragged to the right (design pixels).
inline constexpr int kLogMinWidth = 30;
// The smallest client area the user can size the window to is this high, and as narrow as the
// panel's design width, the splitter and the log pane's space side by side.
inline constexpr int kMinClientHeight = 200;

// The form's client area, in the order the window places the controls. The splitter divides its
// width: the panel is as wide as the splitter leaves it (at least as designed), and what lies
// right of it moves with its edge.
inline constexpr DesignRect kFormLayout[] = {
    {FormControl::LeftPanel, 0, 0, kPanelMinWidth, kDesignClientHeight, akLeft | akTop | akBottom},
    {FormControl::Splitter, kPanelMinWidth, 0, kSplitterWidth, kDesignClientHeight, akLeft | akTop | akBottom},
    {FormControl::Log, kPanelMinWidth + kSplitterWidth, 0, kDesignClientWidth - kPanelMinWidth - kSplitterWidth,
     kDesignClientHeight, akLeft | akTop | akRight | akBottom},
};

// LeftPanel's client area (kPanelMinWidth x kDesignClientHeight as designed), placed in this
// order after the panel. InstallList and InstallListDetail are not here: they fill the display
// area of PageTabs, which only the tab control knows.
inline constexpr DesignRect kPanelLayout[] = {
    {FormControl::PageTabs, 0, 0, 368, 365, akLeft | akTop | akRight | akBottom},
    {FormControl::chk_all, 246, 2, 45, 20, akLeft | akTop},
    {FormControl::btnInstall, 30, 380, 131, 28, akLeft | akBottom},
    {FormControl::btnPause, 198, 380, 131, 28, akLeft | akBottom},
    {FormControl::MeasureLabel, 151, 6, 40, 15, akLeft | akTop},
};

// Design pixels in the pixels of the window's screen.
using DesignScale = std::function<int(int designPixels)>;

// A control's place in its parent's client area, in pixels.
struct PixelRect {
  int X, Y, Width, Height;
};

// The form as it is now: its client area and the panel's width, in pixels.
struct FormSize {
  int ClientWidth, ClientHeight, PanelWidth;
};

// A row of kPanelLayout in the panel, which is PanelWidth x ClientHeight pixels. An edge anchored
// to an edge of the panel lies as far from it as the two lie apart scaled (the difference of the
// scaled positions, not the scaled difference); any other edge is at its scaled design position,
// or its scaled design size from the anchored one.
PixelRect PlaceInPanel(const DesignRect& row, const FormSize& size, const DesignScale& scale);

// A row of kFormLayout in the form's client area. Heights follow the anchors as in the panel.
// The panel is PanelWidth wide; a control right of it keeps its scaled design distance to the
// panel's edge, and one anchored to the right edge reaches it but is never narrower than 0.
PixelRect PlaceInForm(const DesignRect& row, const FormSize& size, const DesignScale& scale);

// The width the splitter gives the panel when it is dragged to width in a client area
// clientWidth pixels wide: at most what leaves the splitter and kLogMinWidth to the log pane,
// and at least kPanelMinWidth, which wins when the area is too narrow for both (scaled).
int ClampPanelWidth(int width, int clientWidth, const DesignScale& scale);
