#pragma once
// A TUserDialogs that answers from queues filled in advance and records every call, for tests
// and for unattended runs. A question or file dialog without a queued answer throws, so a test
// never passes on an answer it did not mean to give.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "invoice/UserDialogs.h"

namespace vantrel {

enum class TDialogKind {
  Confirm,
  Warning,
  Information,
  Plain,
  Error,
  OpenFile,
  SaveFile,
  Events,
  CheckReport
};

// Lower-case name of a kind: "confirm", "warning", ...
const char* DialogKindName(TDialogKind kind);

struct TDialogCall {
  TDialogKind kind;
  std::string text;  // message text; for file dialogs the answer given ("" = cancel); for a check
                     // report its text
  TFileDialogRequest request;         // file dialogs only
  std::optional<TQuestion> question;  // questions only
};

class TScriptedDialogs : public TUserDialogs {
 public:
  std::deque<bool> confirmAnswers;
  std::deque<std::optional<std::string>> fileAnswers;  // open and save dialogs share the queue
  // Whether the person goes on past a check report without errors (one answer per report).
  std::deque<bool> reportAnswers;
  // The check reports shown, in order.
  std::vector<TCheckReport> reports;
  std::vector<TDialogCall> calls;

  bool Confirm(TQuestion question, const std::string& text) override;
  void Warning(const std::string& text) override;
  void Information(const std::string& text) override;
  void Plain(const std::string& text) override;
  void Error(const std::string& text) override;
  std::optional<std::string> OpenFile(const TFileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const TFileDialogRequest& request) override;
  bool ShowCheckReport(const TCheckReport& report) override;
  void ProcessEvents() override;

  // The message boxes and questions only (no file dialogs, no event processing), as "kind: text".
  std::vector<std::string> Messages() const;
  // The questions asked, in order.
  std::vector<TQuestion> Questions() const;
  int EventCount() const;

 private:
  std::optional<std::string> FileAnswer(TDialogKind kind, const TFileDialogRequest& request);
};

}  // namespace vantrel
