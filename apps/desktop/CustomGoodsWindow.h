#pragma once
// TForm_shangpin, the custom-goods window: reads one custom-goods file as it is made (through
// TCustomGoodsImport, which stages the records) and, when the file was accepted, lists the
// records for the person to look over before saving them into the catalogue. The window holds
// no logic of its own.

#include <QDialog>
#include <string>

#include "catalogue/CustomGoodsImport.h"
#include "invoice/UserDialogs.h"

class QCheckBox;
class QPushButton;
class QTableView;

namespace vantrel {

class TForm_shangpin : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 786;
  static constexpr int kClientHeight = 440;

  // Reads the file at `path` into the window's own staging table on the catalogue at
  // `catalogue`, which holds the records while the person looks at them. A file that cannot be
  // read throws EInOutError; a file that is no custom-goods file has been reported, and a file
  // whose doubtful classification codes the person chose not to go on with was asked about:
  // both leave FileAccepted() false. A database failure while staging is reported here and the
  // window still lists what was read.
  TForm_shangpin(const std::string& path, const std::string& catalogue, TUserDialogs& dialogs,
                 QWidget* parent = nullptr);

  // Whether the file was accepted (only then is the window shown).
  bool FileAccepted() const { return accepted_; }
  TCustomGoodsImport& Import() { return import_; }

  // 保存商品: asks, saves and closes; a failing statement is reported and the window stays open.
  void Btn_SaveClick();
  // 取消: closes; the catalogue stays as it was.
  void Btn_cancelClick();

 private:
  TUserDialogs& dialogs_;
  TCustomGoodsImport import_;
  bool accepted_ = false;

  QTableView* Grid_SP = nullptr;
  QCheckBox* CheckBox_SP = nullptr;
  QPushButton* Btn_Save = nullptr;
  QPushButton* Btn_cancel = nullptr;
};

}  // namespace vantrel
