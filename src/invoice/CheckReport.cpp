/*
 * Keeps a list of check issues in the order they were added and renders them as text. Add and its
 * level shortcuts push entries, and Append adds another report's entries after them. Text prints a
 * copy ordered by Sorted, using IssueLevelTag and each issue's Place for the line prefix.
 */
#include "invoice/CheckReport.h"

#include <algorithm>

namespace vantrel {

const char* IssueLevelCaption(TIssueLevel level) {
  switch (level) {
    case TIssueLevel::Error:
      return "错误";
    case TIssueLevel::Warning:
      return "警告";
    case TIssueLevel::Note:
      return "提示";
  }
  // A value outside the three enumerators falls out of the switch and gets empty text.
  return "";
}

const char* IssueLevelTag(TIssueLevel level) {
  switch (level) {
    case TIssueLevel::Error:
      return "error";
    case TIssueLevel::Warning:
      return "warning";
    case TIssueLevel::Note:
      return "note";
  }
  return "";
}

std::string TCheckIssue::Place() const {
  // Row 0 marks an invoice field, so the column holds that field's caption and stands alone. Row 5
  // with column "F" gives "第5行F列", and an empty column gives just "第5行".
  if (sheetRow <= 0) return column;
  return "第" + std::to_string(sheetRow) + "行" + column + (column.empty() ? "" : "列");
}

void TCheckReport::Add(TIssueLevel level, int sheetRow, std::string_view column, std::string text) {
  issues_.push_back({level, sheetRow, std::string(column), std::move(text)});
}

void TCheckReport::Append(const TCheckReport& other) {
  issues_.insert(issues_.end(), other.issues_.begin(), other.issues_.end());
}

std::vector<TCheckIssue> TCheckReport::Sorted() const {
  std::vector<TCheckIssue> sorted = issues_;
  // stable_sort keeps issues of equal level and row in the order they were added. Row 0 sorts
  // before any sheet row.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TCheckIssue& a, const TCheckIssue& b) {
    if (a.level != b.level) return a.level < b.level;
    return a.sheetRow < b.sheetRow;
  });
  return sorted;
}

int TCheckReport::Count(TIssueLevel level) const {
  return static_cast<int>(std::count_if(
      issues_.begin(), issues_.end(), [level](const TCheckIssue& i) { return i.level == level; }));
}

std::string TCheckReport::Text() const {
  std::string out;
  for (const TCheckIssue& issue : Sorted()) {
    out += '[';
    out += IssueLevelTag(issue.level);
    out += "] ";
    out += issue.Place();
    out += "：";
    out += issue.text;
    out += '\n';
  }
  return out;
}

}  // namespace vantrel
