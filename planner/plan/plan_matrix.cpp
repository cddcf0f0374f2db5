/*
 * Builds a plain-text table of which plan would install which main-row package. Package names are
 * first gathered from every plan in first-seen order, and the name column is sized to the longest
 * of them. Each package then gets one line with one mark per column, and only the first min(plans,
 * columns) plans get a column.
 */
#include "planner/plan/plan_matrix.h"

#include <algorithm>

namespace {

// Pads with blanks up to width, and a text already that wide or wider comes back uncut.
std::u16string Padded(const std::u16string& text, std::size_t width) {
  return text + std::u16string(width > text.size() ? width - text.size() : 0, u' ');
}

}  // namespace

std::u16string MatrixText(const std::vector<std::u16string>& columns, const std::vector<Plan>& plans) {
  std::vector<std::u16string> packages;
  for (const Plan& plan : plans)
    for (const PlanRow& row : plan.MainRows)
      if (std::find(packages.begin(), packages.end(), row.Name) == packages.end()) packages.push_back(row.Name);

  std::size_t nameWidth = 7;  // "Package"
  for (const std::u16string& name : packages) nameWidth = std::max(nameWidth, name.size());
  std::u16string out = u"x: installed, o: listed but unchecked, -: not offered\n\n" + Padded(u"Package", nameWidth);
  for (const std::u16string& column : columns) out += u"  " + column;
  out += u"\n";
  for (const std::u16string& name : packages) {
    out += Padded(name, nameWidth);
    for (std::size_t i = 0; i < plans.size() && i < columns.size(); ++i) {
      const auto& rows = plans[i].MainRows;
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const PlanRow& r) { return r.Name == name; });
      // A checked row counts as installed only when its plan shows the window, so a checked row of
      // a windowless plan is marked o.
      const char16_t* mark = row == rows.end() ? u"-" : row->Checked && plans[i].WindowShown ? u"x" : u"o";
      out += u"  " + Padded(mark, columns[i].size());
    }
    while (out.back() == u' ') out.pop_back();
    out += u"\n";
  }
  if (packages.empty()) out += u"(no machine gets any package)\n";
  return out;
}
