#pragma once
// The dialogs of the command-line tool: every message box is printed on stdout as "[KIND] TEXT"
// (TEXT escaped so one message is one line); questions are printed the same way and answered
// from the command's flags; file dialogs answer with the paths given on the command line.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/UserDialogs.h"

namespace vantrel::cli {

class TCliDialogs : public TUserDialogs {
 public:
  // The answers chosen by the command's flags; a question not listed is answered Yes.
  std::map<TQuestion, bool> answers;
  std::optional<std::string> openPath;
  std::optional<std::string> savePath;

  bool Confirm(TQuestion question, const std::string& text) override;
  void Warning(const std::string& text) override { Print("warning", text); }
  void Information(const std::string& text) override { Print("information", text); }
  void Plain(const std::string& text) override { Print("plain", text); }
  void Error(const std::string& text) override { Print("error", text); }
  std::optional<std::string> OpenFile(const TFileDialogRequest&) override { return openPath; }
  std::optional<std::string> SaveFile(const TFileDialogRequest&) override { return savePath; }
  // Prints every issue as "[error] PLACE：TEXT" (warning, note); goes on unless there are errors.
  bool ShowCheckReport(const TCheckReport& report) override;
  void ProcessEvents() override {}

  static void Print(const char* kind, std::string_view text);
};

// Reads the value after a flag; false (and a message on stderr) when it is missing.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& value);

}  // namespace vantrel::cli
