#pragma once
// The program's icon, drawn in code so every size stays sharp: a sheet of paper with the
// character 票 (invoice) in the red of an invoice stamp.

#include <QIcon>
#include <QImage>

namespace vantrel {

QImage AppIconImage(int size);
QIcon AppIcon();

}  // namespace vantrel
