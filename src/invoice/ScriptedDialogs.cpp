/*
 * Test double for the dialog interface. Every call is appended to `calls` with its kind, text,
 * file request and question. Answers come from three queues (confirm, file and report), each
 * consumed from the front. When an answer is needed and its queue is empty, the call throws
 * std::logic_error naming the question or dialog, so a test stops at the first unexpected dialog.
 * Messages, Questions and EventCount read the log afterwards.
 */
#include "invoice/ScriptedDialogs.h"

#include <stdexcept>

namespace vantrel {

// Gives the prefix of each Messages line, such as "warning: text"; "?" covers a value outside the
// listed enumerators.
const char* DialogKindName(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::Confirm:
      return "confirm";
    case TDialogKind::Warning:
      return "warning";
    case TDialogKind::Information:
      return "information";
    case TDialogKind::Plain:
      return "plain";
    case TDialogKind::Error:
      return "error";
    case TDialogKind::OpenFile:
      return "open";
    case TDialogKind::SaveFile:
      return "save";
    case TDialogKind::Events:
      return "events";
    case TDialogKind::CheckReport:
      return "report";
  }
  return "?";
}

bool TScriptedDialogs::Confirm(TQuestion question, const std::string& text) {
  // The question is logged before the queue is checked, so Questions still lists it when the call
  // throws.
  calls.push_back({TDialogKind::Confirm, text, {}, question});
  if (confirmAnswers.empty())
    throw std::logic_error(std::string("no scripted answer for the question ") +
                           QuestionName(question) + ": " + text);
  const bool answer = confirmAnswers.front();
  confirmAnswers.pop_front();
  return answer;
}

void TScriptedDialogs::Warning(const std::string& text) {
  calls.push_back({TDialogKind::Warning, text, {}, std::nullopt});
}
void TScriptedDialogs::Information(const std::string& text) {
  calls.push_back({TDialogKind::Information, text, {}, std::nullopt});
}
void TScriptedDialogs::Plain(const std::string& text) {
  calls.push_back({TDialogKind::Plain, text, {}, std::nullopt});
}
void TScriptedDialogs::Error(const std::string& text) {
  calls.push_back({TDialogKind::Error, text, {}, std::nullopt});
}

std::optional<std::string> TScriptedDialogs::FileAnswer(TDialogKind kind,
                                                        const TFileDialogRequest& request) {
  if (fileAnswers.empty())
    throw std::logic_error(std::string("no scripted answer for the file dialog: ") + request.title);
  // A nullopt in the queue acts as a cancelled dialog and is logged with empty text. Unlike
  // Confirm, nothing is logged when the queue is empty.
  auto answer = fileAnswers.front();
  fileAnswers.pop_front();
  calls.push_back({kind, answer.value_or(""), request, std::nullopt});
  return answer;
}

std::optional<std::string> TScriptedDialogs::OpenFile(const TFileDialogRequest& request) {
  return FileAnswer(TDialogKind::OpenFile, request);
}

std::optional<std::string> TScriptedDialogs::SaveFile(const TFileDialogRequest& request) {
  return FileAnswer(TDialogKind::SaveFile, request);
}

bool TScriptedDialogs::ShowCheckReport(const TCheckReport& report) {
  // Every report is logged with its text, and a copy is kept in `reports`.
  calls.push_back({TDialogKind::CheckReport, report.Text(), {}, std::nullopt});
  reports.push_back(report);
  // A report with errors returns false without taking an answer, so tests script answers only for
  // reports without errors.
  if (report.HasErrors()) return false;
  if (reportAnswers.empty())
    throw std::logic_error("no scripted answer for the check report:\n" + report.Text());
  const bool answer = reportAnswers.front();
  reportAnswers.pop_front();
  return answer;
}

void TScriptedDialogs::ProcessEvents() {
  calls.push_back({TDialogKind::Events, "", {}, std::nullopt});
}

// Skips file dialogs and event pumps: Warning("x") followed by ProcessEvents() gives just
// "warning: x".
std::vector<std::string> TScriptedDialogs::Messages() const {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    if (c.kind == TDialogKind::OpenFile || c.kind == TDialogKind::SaveFile ||
        c.kind == TDialogKind::Events)
      continue;
    out.push_back(std::string(DialogKindName(c.kind)) + ": " + c.text);
  }
  return out;
}

// Only Confirm entries carry a question, so this gives the questions in the order they were asked.
std::vector<TQuestion> TScriptedDialogs::Questions() const {
  std::vector<TQuestion> out;
  for (const auto& c : calls)
    if (c.question) out.push_back(*c.question);
  return out;
}

int TScriptedDialogs::EventCount() const {
  int n = 0;
  // The bool comparison adds 1 for each Events entry.
  for (const auto& c : calls) n += c.kind == TDialogKind::Events;
  return n;
}

}  // namespace vantrel
