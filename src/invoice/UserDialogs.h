#pragma once
// The one way the logic talks to the person: message boxes, questions, file dialogs and letting
// the window repaint. The window implements it with real dialogs, the command-line tool prints
// and answers from its flags, tests script the answers.

#include <optional>
#include <string>

#include "invoice/CheckReport.h"

namespace vantrel {

// What an open or save dialog is asked to show.
struct TFileDialogRequest {
  std::string title;
  std::string filter;            // "caption|patterns|caption|patterns"
  std::string initialFolder;     // empty: the dialog's own choice
  std::string fileName;          // proposed file name (a full path presets the folder too)
  std::string defaultExt;        // appended to a name typed without extension ("xml")
  bool overwritePrompt = false;  // save dialogs: ask before replacing a file

  bool operator==(const TFileDialogRequest&) const = default;
};

// Every question the program asks. A front end that answers on its own (the command-line tool,
// scripted runs) chooses the answer by the question, never by its wording.
enum class TQuestion {
  AmountsIncludeTax,          // import: are the sales list's amounts tax-inclusive?
  AssignCodes,                // code assignment: fill the codes from the custom-goods catalogue?
  SaveCustomGoods,            // custom goods: save the listed goods to the catalogue?
  SaveGoodsWithCodeProblems,  // custom goods: go on although some classification codes look wrong?
  ExcelVersion,               // template copy: is Excel 2007 or newer installed (.xlsx or .xls)?
};

// The question's name in English ("AmountsIncludeTax", ...), for logs and test output.
const char* QuestionName(TQuestion question);

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;

  // A question with Yes and No, shown with the text; true for Yes.
  virtual bool Confirm(TQuestion question, const std::string& text) = 0;
  // Message boxes with an OK button, by icon.
  virtual void Warning(const std::string& text) = 0;
  virtual void Information(const std::string& text) = 0;
  virtual void Plain(const std::string& text) = 0;
  virtual void Error(const std::string& text) = 0;

  // The chosen path, or nullopt when the person cancels.
  virtual std::optional<std::string> OpenFile(const TFileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFile(const TFileDialogRequest& request) = 0;

  // Shows the check report of an invoice plan (sorted, every issue with its place) before
  // anything is written. With errors the person can only close it and false is returned; with
  // warnings and notes only, true when the person chooses to go on.
  virtual bool ShowCheckReport(const TCheckReport& report) = 0;

  // Let the window process its pending events (repaint) during long work.
  virtual void ProcessEvents() = 0;
};

}  // namespace vantrel
