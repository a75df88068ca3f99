// The window's dialogs: each message kind as its box, and the file dialogs set up from a request.

#include "desktop/QtUserDialogs.h"
#include "desktop/Translations.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "support/TempDir.h"

namespace vantrel::test {
namespace {

// Runs `inspect` on the modal window that the next call opens.
void OnNextModal(std::function<void(QWidget*)> inspect) {
  // A zero-delay timer runs only once an event loop turns, and the next thing to turn one is the
  // modal dialog's own loop. So the callback sees that dialog while it is open; called straight
  // away, activeModalWidget would find nothing yet.
  QTimer::singleShot(0, [inspect] {
    QWidget* modal = QApplication::activeModalWidget();
    // A fatal assertion inside the lambda returns only from the lambda, so the test carries on and
    // fails on its later checks.
    ASSERT_NE(modal, nullptr);
    inspect(modal);
  });
}

// What the box showed, copied out while it is open so the test can check it after the call has
// returned.
struct TBox {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QStringList captions;  // the buttons' texts, left to right as the box lists them
};

TEST(QtUserDialogsTest, EachMessageKindHasItsIconAndButtons) {
  QWidget parent;
  TQtUserDialogs dialogs(&parent);
  int refreshed = 0;
  // Counts how often the hook runs; the loop's end expects one run per box shown, confirmations
  // included.
  dialogs.BeforeShow = [&] { ++refreshed; };

  struct TCase {
    const char* kind;
    std::function<bool()> show;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton answer;
    bool result;
  };
  // CRLF line breaks and tag-like text: the checks below expect the breaks turned into LF and the
  // tags shown as plain text rather than rendered.
  const std::string text = "第一行\r\n\r\n<b>不是标记</b>";
  // Each confirmation is run twice, once answered Yes and once No, to check that the result
  // follows the button clicked. The other kinds return nothing, so their lambdas supply true and
  // the same result check still holds.
  const TCase cases[] = {
      {"confirm yes", [&] { return dialogs.Confirm(TQuestion::AssignCodes, text); },
       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, true},
      {"confirm no", [&] { return dialogs.Confirm(TQuestion::AssignCodes, text); },
       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, false},
      {"warning",
       [&] {
         dialogs.Warning(text);
         return true;
       },
       QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, true},
      {"information",
       [&] {
         dialogs.Information(text);
         return true;
       },
       QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, true},
      {"plain",
       [&] {
         dialogs.Plain(text);
         return true;
       },
       QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, true},
      {"error",
       [&] {
         dialogs.Error(text);
         return true;
       },
       QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Shared ownership gives the queued callback, which holds its own copy of the pointer,
    // somewhere to write that the test still reads after the box has gone.
    auto seen = std::make_shared<TBox>();
    OnNextModal([seen, &c](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      QStringList captions;
      for (QAbstractButton* button : box->buttons()) captions << button->text();
      // Sorting makes the check independent of the order the platform lays buttons out; sorted by
      // code unit, 否 comes before 是.
      captions.sort();
      *seen = {box->icon(), box->standardButtons(), box->text(), box->textFormat(), captions};
      // Clicking the chosen standard button closes the box, so the blocked call returns with that
      // answer.
      box->button(c.answer)->click();
    });
    // show() blocks in the box's modal loop until the callback clicks, so seen is filled by the
    // time the checks below run.
    EXPECT_EQ(c.show(), c.result);
    EXPECT_EQ(seen->icon, c.icon);
    EXPECT_EQ(seen->buttons, c.buttons);
    EXPECT_EQ(seen->text, "第一行\n\n<b>不是标记</b>");
    EXPECT_EQ(seen->format, Qt::PlainText);
    if (c.buttons & QMessageBox::Yes) {
      EXPECT_EQ(seen->captions, (QStringList{"否(&N)", "是(&Y)"}));
    } else {
      EXPECT_EQ(seen->captions, QStringList{"确定"});
    }
  }
  // Six cases, so six boxes and six runs of BeforeShow.
  EXPECT_EQ(refreshed, 6);
}

TEST(QtUserDialogsTest, FileDialogsFollowTheRequest) {
  TTempDir dir;
  QWidget parent;
  TQtUserDialogs dialogs(&parent);
  TFileDialogRequest request;
  request.title = "生成开票文件（xml格式）";
  // A filter is written as description|patterns pairs; the check below expects only the
  // description, since it already names its pattern.
  request.filter = "XML发票文件(*.xml)|*.xml";
  request.initialFolder = dir.Path();
  request.fileName = "三月.xml";
  request.defaultExt = "xml";
  // An overwrite prompt is requested, so the dialog must not carry DontConfirmOverwrite.
  request.overwritePrompt = true;

  OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "生成开票文件（xml格式）");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"XML发票文件(*.xml)"});
    EXPECT_EQ(dialog->defaultSuffix(), "xml");
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.Path());
    // Rejecting the dialog makes SaveFile return an empty optional.
    dialog->reject();
  });
  EXPECT_EQ(dialogs.SaveFile(request), std::nullopt);

  // An open dialog accepts a typed name; the chosen path comes back.
  request.filter = "开票清单(Excel表格)|*.xlsx;*.xls|所有文件 (*.*)|*.*";
  // A full path as the file name is preselected, so accepting at once returns it unchanged.
  request.fileName = dir.File("sales.xlsx");
  OnNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{"开票清单(Excel表格) (*.xlsx *.xls)", "所有文件 (*.*)"}));
    static_cast<QDialog*>(dialog)->accept();  // accept() is public on QDialog
  });
  EXPECT_EQ(dialogs.OpenFile(request), dir.File("sales.xlsx"));
}

TEST(QtUserDialogsTest, QtsOwnTextsAreChinese) {
  // The install must succeed for the running application, and afterwards a text Qt uses internally
  // must no longer equal its English source.
  ASSERT_TRUE(InstallChineseQtTexts(*QCoreApplication::instance()));
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

TEST(QtUserDialogsTest, FiltersAndSuffixesInQtForm) {
  // Semicolons between patterns become spaces, both inside the description and in the patterns
  // that are appended after a description naming none. An example is "开票清单(Excel表格)|*.xlsx;*.xls",
  // which becomes "开票清单(Excel表格) (*.xlsx *.xls)".
  EXPECT_EQ(QtNameFilters("Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx"),
            QStringList{"Excel文件(*.xls *.xlsx)"});
  EXPECT_EQ(QtNameFilters("自定义商品文件(*.txt)|*.txt|所有文件 (*.*)|*.*"),
            (QStringList{"自定义商品文件(*.txt)", "所有文件 (*.*)"}));
  EXPECT_EQ(QtNameFilters(""), QStringList{});
  EXPECT_EQ(QtDefaultSuffix("xml"), "xml");
  EXPECT_EQ(QtDefaultSuffix(".xml"), "xml");
  // For a list of patterns the first one is used, with its "*." dropped; a bare leading dot is
  // dropped as in the line above.
  EXPECT_EQ(QtDefaultSuffix("*.xls;*.xlsx"), "xls");
  EXPECT_EQ(QtDefaultSuffix(""), "");
}

}  // namespace
}  // namespace vantrel::test
