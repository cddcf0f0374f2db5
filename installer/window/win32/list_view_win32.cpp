/*
 * Keeps a Win32 list view in step with a ListModel. The constructor sets up the styles and
 * columns, adds the model's groups and rows, and subscribes to model changes. OnModelChange routes
 * each event to a method that edits one row or group, or rebuilds every row. The mirroring_ count,
 * raised by MirrorScope around each change made from the model, lets OnItemChanged tell the
 * control's own notifications apart from user clicks; only user clicks go back to the model,
 * through SetChecked. While Hold is set, row changes are deferred, and releasing it rebuilds the
 * rows once if any arrived.
 */
#include "installer/window/win32/list_view_win32.h"

#include <string>

#include "sysinfo/win32/win32_text.h"

namespace {

// State image 1 is the empty box, 2 the checked one; 0 means no box yet (an item being inserted).
constexpr UINT StateImage(UINT state) { return (state & LVIS_STATEIMAGEMASK) >> 12; }

// Holds the control's change notifications off the model while the control follows it.
class MirrorScope {
public:
  // This is a count rather than a flag, so an inner scope ending does not clear the state an outer
  // scope still needs.
  explicit MirrorScope(int& depth) : depth_(depth) { ++depth_; }
  ~MirrorScope() { --depth_; }
  MirrorScope(const MirrorScope&) = delete;
  MirrorScope& operator=(const MirrorScope&) = delete;

private:
  int& depth_;
};

}  // namespace

// The check-box column is fixed at 25 design pixels (width, minimum and maximum are all 25). Name
// starts at 300, may not be dragged narrower and has no upper limit. The six other columns start
// at width 0, which hides them, but their texts are still filled in.
const ListColumn kMainViewColumns[8] = {
    {L"", 25, 25, 25},     {L"Name", 300, 300, 0}, {L"id", 0, 0, 0},    {L"path", 0, 0, 0},
    {L"param", 0, 0, 0},   {L"desc", 0, 0, 0},     {L"prereq", 0, 0, 0}, {L"debug", 0, 0, 0},
};
// Same captions, but the six data columns are shown at 25 or 50 design pixels and have no range
// limits.
const ListColumn kDetailViewColumns[8] = {
    {L"", 25, 25, 25},     {L"Name", 300, 300, 0}, {L"id", 25, 0, 0},     {L"path", 50, 0, 0},
    {L"param", 50, 0, 0},  {L"desc", 50, 0, 0},    {L"prereq", 50, 0, 0}, {L"debug", 50, 0, 0},
};

ListViewMirror::ListViewMirror(HWND control, ListModel& model, const ListColumn (&columns)[8], int (*scale)(HWND, int))
    : control_(control), model_(model), columns_(columns), scale_(scale) {
  // Inserting items and setting their checks raises LVN_ITEMCHANGED, which must not reach the
  // model during construction.
  MirrorScope scope(mirroring_);
  ListView_SetExtendedListViewStyle(control_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  ListView_EnableGroupView(control_, TRUE);
  for (int i = 0; i < 8; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(columns_[i].Caption);
    // With ScaleDesign as scale_, at 144 DPI the Name column's 300 design pixels become 450.
    column.cx = scale_(control_, columns_[i].Width);
    column.iSubItem = i;
    ListView_InsertColumn(control_, i, &column);
  }
  // Groups are added before rows, so each row's group id already exists when the row is inserted.
  for (int g = 0; g < model_.GroupCount(); ++g) AddGroup(g);
  for (int r = 0; r < model_.Count(); ++r) InsertRow(r);
  // The subscription comes last, after the control shows the current state. The lambda captures
  // this, so the mirror must be destroyed (which unsubscribes it) before the model.
  token_ = model_.Subscribe([this](ListModel&, const ListEvent& event) { OnModelChange(event); });
}

ListViewMirror::~ListViewMirror() { model_.Unsubscribe(token_); }

void ListViewMirror::OnModelChange(const ListEvent& event) {
  MirrorScope scope(mirroring_);
  const bool groupChange = event.Kind == ListChange::GroupAdded || event.Kind == ListChange::GroupRenamed;
  // Group events are applied even while held, because rows inserted on release need their groups.
  // Row events only mark the rows stale.
  if (held_ && !groupChange) {
    stale_ = true;
    return;
  }
  switch (event.Kind) {
    case ListChange::RowAdded: InsertRow(event.Index); break;
    case ListChange::CheckChanged: ShowCheck(event.Index); break;
    case ListChange::TextChanged: UpdateTexts(event.Index); break;
    // A reorder changes every index, so all rows are inserted again.
    case ListChange::Reordered: Rebuild(); break;
    case ListChange::GroupAdded: AddGroup(event.Index); break;
    case ListChange::GroupRenamed: RenameGroup(event.Index); break;
  }
}

int ListViewMirror::DisplayGroup(int group) {
  // Group -1, or any number outside the model's groups, goes to the ungrouped display group, which
  // is created the first time it is needed.
  if (group >= 0 && group < model_.GroupCount()) return group;
  EnsureUngroupedGroup();
  return kUngroupedDisplayGroup;
}

void ListViewMirror::EnsureUngroupedGroup() {
  if (ungroupedShown_) return;
  LVGROUP info{};
  info.cbSize = sizeof(info);
  info.mask = LVGF_HEADER | LVGF_GROUPID;
  info.pszHeader = const_cast<wchar_t*>(L"");
  info.iGroupId = kUngroupedDisplayGroup;
  // Index -1 appends the group at the end; AddGroup keeps it there.
  ListView_InsertGroup(control_, -1, &info);
  ungroupedShown_ = true;
}

void ListViewMirror::InsertRow(int index) {
  // The first column holds the check box only: the row's caption is its sort key (priority,
  // group, id), which the model keeps and orders by, and is not drawn. Every message to the
  // control is a call through the window system, and a new item's sub-items are empty, so only
  // the others are set.
  const ListRow& row = model_.Row(index);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_GROUPID;
  item.iItem = index;
  item.pszText = const_cast<wchar_t*>(L"");
  item.iGroupId = DisplayGroup(row.Group);
  ListView_InsertItem(control_, &item);
  // Sub-item i goes to column i + 1, because column 0 holds only the check box.
  for (int i = 0; i < kSubItemCount; ++i) {
    if (row.SubItems[i].empty()) continue;
    const std::u16string text = WindowText(row.SubItems[i]);
    ListView_SetItemText(control_, index, i + 1, const_cast<wchar_t*>(W(text)));
  }
  ShowCheck(index);
}

void ListViewMirror::UpdateTexts(int index) {
  const ListRow& row = model_.Row(index);
  // Unlike InsertRow, this sets empty texts too, so a text that became empty is cleared in the
  // control.
  for (int i = 0; i < kSubItemCount; ++i) {
    const std::u16string text = WindowText(row.SubItems[i]);
    ListView_SetItemText(control_, index, i + 1, const_cast<wchar_t*>(W(text)));
  }
}

void ListViewMirror::ShowCheck(int index) { ListView_SetCheckState(control_, index, model_.Checked(index)); }

void ListViewMirror::Rebuild() {
  // Redraw stays off while every item is deleted and inserted again, and the invalidation then
  // paints the result once.
  SendMessageW(control_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(control_);
  for (int r = 0; r < model_.Count(); ++r) InsertRow(r);
  SendMessageW(control_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(control_, nullptr, TRUE);
}

void ListViewMirror::AddGroup(int number) {
  const std::u16string header = WindowText(model_.GroupHeader(number));
  LVGROUP info{};
  info.cbSize = sizeof(info);
  info.mask = LVGF_HEADER | LVGF_GROUPID;
  info.pszHeader = const_cast<wchar_t*>(W(header));
  info.iGroupId = number;
  // Before the display group of ungrouped rows, which stays last.
  const int position = ungroupedShown_ ? static_cast<int>(ListView_GetGroupCount(control_)) - 1 : -1;
  ListView_InsertGroup(control_, position, &info);
}

void ListViewMirror::RenameGroup(int number) {
  const std::u16string header = WindowText(model_.GroupHeader(number));
  LVGROUP info{};
  info.cbSize = sizeof(info);
  info.mask = LVGF_HEADER;
  info.pszHeader = const_cast<wchar_t*>(W(header));
  // The group id is the model's group number, so the group is addressed by that number.
  ListView_SetGroupInfo(control_, number, &info);
}

void ListViewMirror::OnItemChanged(const NMLISTVIEW& change) {
  // Notifications caused by the mirror itself are dropped; only changes of item state are
  // considered.
  if (mirroring_ > 0 || !(change.uChanged & LVIF_STATE)) return;
  const UINT before = StateImage(change.uOldState), after = StateImage(change.uNewState);
  // An image of 0 means the item has no box yet (it is being inserted), so that is not a click.
  // Equal images mean some other state bit changed, such as selection or focus.
  if (before == 0 || after == 0 || before == after) return;
  if (change.iItem < 0 || change.iItem >= model_.Count()) return;
  // Image 2 is the checked box; a change from 1 to 2 checks the row in the model.
  model_.SetChecked(change.iItem, after == 2);
  // Whatever the rules made of the click, the control shows the model.
  MirrorScope scope(mirroring_);
  ShowCheck(change.iItem);
}

bool ListViewMirror::OnColumnResizing(NMHEADERW& change) {
  // Notifications without a width, or for a column outside the eight, are let through unchanged.
  if (!change.pitem || !(change.pitem->mask & HDI_WIDTH) || change.iItem < 0 || change.iItem >= 8) return false;
  const ListColumn& column = columns_[change.iItem];
  const int minWidth = scale_(control_, column.MinWidth);
  // MaxWidth 0 keeps maxWidth at 0, which means no upper limit. For example, dragging Name to 200
  // at 96 DPI gives 300.
  const int maxWidth = column.MaxWidth > 0 ? scale_(control_, column.MaxWidth) : 0;
  int width = change.pitem->cxy;
  if (width < minWidth) width = minWidth;
  if (maxWidth > 0 && width > maxWidth) width = maxWidth;
  // A width already in range is left to the header to apply.
  if (width == change.pitem->cxy) return false;
  // Refuse the drag and take the nearest allowed width instead (that change is in range).
  ListView_SetColumnWidth(control_, change.iItem, width);
  return true;
}

void ListViewMirror::Hold(bool held) {
  held_ = held;
  // Releasing the hold when no row changed meanwhile does nothing; holding again leaves any stale
  // mark for the next release.
  if (held_ || !stale_) return;
  stale_ = false;
  MirrorScope scope(mirroring_);
  // The rebuild runs inside a scope so its item notifications do not flow back into the model.
  Rebuild();
}

// Searching from -1 returns the first selected item, or -1 when there is none.
int ListViewMirror::SelectedRow() const { return ListView_GetNextItem(control_, -1, LVNI_SELECTED); }
