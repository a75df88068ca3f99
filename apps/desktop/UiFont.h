#pragma once
// The windows' font: 宋体 9 pt where it is installed, else the first installed font of a list of
// common Chinese fonts, so Chinese text never shows as boxes.

#include <QFont>

namespace vantrel {

QFont ChineseUiFont();

}  // namespace vantrel
