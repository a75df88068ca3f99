/*
 * Tests TInvoiceSheet's starting captions and its invoice limit entries. It also tests the
 * TGridTable cell model: null cells apart from empty text, column kinds that shape stored values,
 * and redraw notifications batched through a TGridListener. Last, it tests TScriptedDialogs, which
 * answers dialogs from queued answers and records what it was asked.
 */
#include "invoice/InvoiceSheet.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "invoice/ScriptedDialogs.h"

namespace vantrel {
namespace {

TEST(InvoiceSheet, StartsAsTheWindowShowsIt) {
  TInvoiceSheet sheet;
  EXPECT_TRUE(sheet.TaxInclusive);
  EXPECT_EQ(sheet.LineTable.ColCount(), 15);
  EXPECT_EQ(sheet.LineTable.RowCount(), 0);
  EXPECT_EQ(sheet.LineTable.Caption(lcPrice), "单价(含税)");
  EXPECT_EQ(sheet.LineTable.Caption(lcAmount), "金额(含税)");
  EXPECT_EQ(sheet.LineTable.Caption(lcDeduction), "差额税计算扣除额");
  EXPECT_EQ(sheet.CatalogueView.ColCount(), 6);
  EXPECT_EQ(sheet.CatalogueView.Caption(ccSL), "税率");
  // The price and amount captions follow the tax mode; passing false switches them to the
  // tax-exclusive wording.
  sheet.SetPriceCaptions(false);
  EXPECT_EQ(sheet.LineTable.Caption(lcPrice), "单价(不含税)");
  EXPECT_EQ(sheet.LineTable.Caption(lcAmount), "金额(不含税)");
}

TEST(InvoiceSheet, InvoiceLimitByEntry) {
  TInvoiceSheet sheet;
  const struct {
    int index;
    double limit;
    const char* text;
  } cases[] = {{0, 1000, " 一千 "},   {1, 10000, " 一万"},    {2, 100000, " 十万"},
               {3, 1000000, " 百万"}, {4, 10000000, " 千万"}, {-1, 0, ""}};
  for (const auto& c : cases) {
    sheet.limitEntry = c.index;
    EXPECT_EQ(sheet.InvoiceLimit(), c.limit) << c.index;
    EXPECT_EQ(sheet.LimitEntryText(), c.text) << c.index;
  }
}

TEST(GridTable, NullCellsStayApartFromEmptyText) {
  TInvoiceSheet sheet;
  TGridTable& t = sheet.LineTable;
  t.SetRowCount(2);
  // Cells of new rows are null. Value tells null (nullopt) apart from empty text, while Text
  // returns "" for both.
  EXPECT_TRUE(t.IsNull(1, lcPolicy));
  EXPECT_EQ(t.Value(1, lcPolicy), std::nullopt);
  EXPECT_EQ(t.Text(1, lcPolicy), "");
  t.SetText(1, lcPolicy, "");
  EXPECT_FALSE(t.IsNull(1, lcPolicy));
  EXPECT_EQ(t.Value(1, lcPolicy), "");
  // Rows removed at the end are lost; rows added again are null.
  t.SetText(1, lcName, "x");
  // Shrinking to one row drops row 1, so the regrown row comes back null rather than holding "x".
  t.SetRowCount(1);
  t.SetRowCount(2);
  EXPECT_TRUE(t.IsNull(1, lcName));
  EXPECT_THROW(t.Text(2, 0), std::out_of_range);
}

TEST(GridTable, ColumnKindsShapeWhatIsStored) {
  TInvoiceSheet sheet;
  TGridTable& t = sheet.LineTable;
  t.SetRowCount(1);
  t.SetInteger(0, lcNumber, 7);
  EXPECT_EQ(t.Text(0, lcNumber), "7");
  // A number in a text column becomes its general float text.
  t.SetNumber(0, lcRate, 0.13);
  EXPECT_EQ(t.Value(0, lcRate), "0.13");
  t.SetNumber(0, lcRate, 1.0 / 3);
  // The general float text keeps 15 significant digits.
  EXPECT_EQ(t.Text(0, lcRate), "0.333333333333333");
  // The amount keeps four decimals, rounded half away from zero, and shows two.
  const struct {
    double value;
    const char* text;
    const char* shown;
  } amounts[] = {{12.5, "12.5", "12.50"},           {100, "100", "100.00"},
                 {1.23456, "1.2346", "1.23"},       {-0.00005, "-0.0001", "0.00"},
                 {0.125, "0.125", "0.13"},          {-2.005, "-2.005", "-2.01"},
                 {99999.99, "99999.99", "99999.99"}};
  for (const auto& a : amounts) {
    t.SetNumber(0, lcAmount, a.value);
    EXPECT_EQ(t.Text(0, lcAmount), a.text) << a.value;
    EXPECT_EQ(t.DisplayText(0, lcAmount), a.shown) << a.value;
  }
  // A value that cannot be stored throws EConvertError before anything is written, and the next
  // line checks that the cell keeps its earlier text.
  EXPECT_THROW(t.SetNumber(0, lcAmount, 1e300), EConvertError);
  EXPECT_EQ(t.Text(0, lcAmount), "99999.99");  // unchanged by the failed write
  EXPECT_THROW(t.SetText(0, lcAmount, "abc"), EConvertError);
}

// Counts each kind of notification, so a test can check how often the grid asked to redraw, fit or
// show.
struct TCountingListener : TGridListener {
  int changed = 0, fitted = 0, shown = 0;
  void GridChanged() override { ++changed; }
  void GridFitColumns() override { ++fitted; }
  void GridShow() override { ++shown; }
};

TEST(GridTable, BatchUpdateRedrawsOnce) {
  TInvoiceSheet sheet;
  TCountingListener listener;
  sheet.LineTable.SetListener(&listener);
  // Inside BeginUpdate and EndUpdate, the 101 changes raise no GridChanged; EndUpdate then raises
  // exactly one.
  sheet.LineTable.BeginUpdate();
  sheet.LineTable.SetRowCount(100);
  for (int r = 0; r < 100; ++r) sheet.LineTable.SetText(r, lcName, "x");
  EXPECT_EQ(listener.changed, 0);
  sheet.LineTable.EndUpdate();
  EXPECT_EQ(listener.changed, 1);
  sheet.LineTable.FitColumns();
  sheet.LineTable.Show();
  EXPECT_EQ(listener.fitted, 1);
  EXPECT_EQ(listener.shown, 1);
}

TEST(ScriptedDialogs, AnswersFromQueuesAndRecordsCalls) {
  TScriptedDialogs d;
  // Answers are used up front to back, and OpenFile and SaveFile draw from the same fileAnswers
  // queue.
  d.confirmAnswers = {true, false};
  d.fileAnswers = {std::string("/tmp/a.xlsx"), std::nullopt};
  EXPECT_TRUE(d.Confirm(TQuestion::AmountsIncludeTax, "q1"));
  EXPECT_FALSE(d.Confirm(TQuestion::ExcelVersion, "q2"));
  EXPECT_EQ(d.OpenFile(TFileDialogRequest{}), "/tmp/a.xlsx");
  EXPECT_EQ(d.SaveFile(TFileDialogRequest{}), std::nullopt);
  d.Warning("w");
  d.ProcessEvents();
  // Confirm and Warning calls are logged with their kind as a prefix, while file dialogs are not
  // logged here.
  EXPECT_EQ(d.Messages(), (std::vector<std::string>{"confirm: q1", "confirm: q2", "warning: w"}));
  EXPECT_EQ(d.Questions(),
            (std::vector<TQuestion>{TQuestion::AmountsIncludeTax, TQuestion::ExcelVersion}));
  EXPECT_EQ(d.EventCount(), 1);
  // Once the confirm answers are used up, a further Confirm throws logic_error rather than
  // guessing an answer.
  EXPECT_THROW(d.Confirm(TQuestion::SaveCustomGoods, "unscripted"), std::logic_error);
}

}  // namespace
}  // namespace vantrel
