#pragma once
// The check report: every problem found in an invoice sheet before anything is written, each
// with where it is (a sheet row and column, or a header field) and a plain Chinese sentence.
// Errors stop the writing; warnings may be passed over by the person; notes only tell.

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

enum class TIssueLevel { Error = 0, Warning = 1, Note = 2 };

// "错误", "警告", "提示".
const char* IssueLevelCaption(TIssueLevel level);
// "error", "warning", "note" (the command-line tool's tags).
const char* IssueLevelTag(TIssueLevel level);

struct TCheckIssue {
  TIssueLevel level = TIssueLevel::Error;
  int sheetRow = 0;    // the workbook row (from 1) of the line; 0 for the invoice's own fields
  std::string column;  // the column letter ("F") or the field's caption ("购买方名称")
  std::string text;    // what is wrong, as a sentence

  bool operator==(const TCheckIssue&) const = default;
  // "第5行F列" or the field's caption, for a message that stands on its own.
  std::string Place() const;
};

class TCheckReport {
 public:
  void Add(TIssueLevel level, int sheetRow, std::string_view column, std::string text);
  void Error(int sheetRow, std::string_view column, std::string text) {
    Add(TIssueLevel::Error, sheetRow, column, std::move(text));
  }
  void Warning(int sheetRow, std::string_view column, std::string text) {
    Add(TIssueLevel::Warning, sheetRow, column, std::move(text));
  }
  void Note(int sheetRow, std::string_view column, std::string text) {
    Add(TIssueLevel::Note, sheetRow, column, std::move(text));
  }
  void Append(const TCheckReport& other);

  // Errors first, then warnings, then notes; within a level by sheet row (the invoice's own
  // fields first), and otherwise in the order they were found.
  std::vector<TCheckIssue> Sorted() const;
  const std::vector<TCheckIssue>& Issues() const { return issues_; }
  bool Empty() const { return issues_.empty(); }
  int Count(TIssueLevel level) const;
  bool HasErrors() const { return Count(TIssueLevel::Error) > 0; }

  // One line per issue, sorted: "[error] 第5行F列：TEXT".
  std::string Text() const;

 private:
  std::vector<TCheckIssue> issues_;
};

}  // namespace vantrel
