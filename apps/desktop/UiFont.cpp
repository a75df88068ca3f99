/*
 * Picks the interface font: the first installed family of a fixed list of Chinese fonts, always at
 * 9 points.
 */
#include "desktop/UiFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace vantrel {

QFont ChineseUiFont() {
  static const char* const kFamilies[] = {"宋体",
                                          "SimSun",
                                          "NSimSun",
                                          "Noto Sans CJK SC",
                                          "Noto Sans SC",
                                          "Source Han Sans SC",
                                          "WenQuanYi Micro Hei",
                                          "WenQuanYi Zen Hei",
                                          "AR PL UMing CN",
                                          "Droid Sans Fallback"};
  QFont font;
  const QStringList installed = QFontDatabase::families();
  for (const char* family : kFamilies) {
    const QString name = QString::fromUtf8(family);
    // Families are matched case-insensitively in list order, and the first match wins; with no
    // match the default family stays and only the size changes.
    if (installed.contains(name, Qt::CaseInsensitive)) {
      font.setFamily(name);
      break;
    }
  }
  font.setPointSize(9);
  return font;
}

}  // namespace vantrel
