/*
 * Paints the icon into a transparent premultiplied-ARGB image with every coordinate a fraction of
 * the side, so one routine serves any size. AppIcon renders it at seven sizes into one QIcon, and
 * the icon picks the nearest size for each use.
 */
#include "desktop/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "desktop/UiFont.h"

namespace vantrel {

QImage AppIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const qreal s = size;
  // A rounded red tile.
  QPainterPath tile;
  tile.addRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
  p.fillPath(tile, QColor(0xC6, 0x28, 0x28));
  // A white sheet with a folded corner.
  const QRectF sheet(s * 0.22, s * 0.14, s * 0.56, s * 0.72);
  // The fold is 0.14 of the side. The paper's outline cuts the top-right corner diagonally, and
  // the pink triangle drawn next is the flap turned down below that cut.
  const qreal fold = s * 0.14;
  QPainterPath paper;
  paper.moveTo(sheet.topLeft());
  paper.lineTo(sheet.right() - fold, sheet.top());
  paper.lineTo(sheet.right(), sheet.top() + fold);
  paper.lineTo(sheet.bottomRight());
  paper.lineTo(sheet.bottomLeft());
  paper.closeSubpath();
  p.fillPath(paper, Qt::white);
  QPainterPath corner;
  corner.moveTo(sheet.right() - fold, sheet.top());
  corner.lineTo(sheet.right() - fold, sheet.top() + fold);
  corner.lineTo(sheet.right(), sheet.top() + fold);
  corner.closeSubpath();
  p.fillPath(corner, QColor(0xF2, 0xB8, 0xB8));
  // 票 in the middle of the sheet.
  QFont font = ChineseUiFont();
  // The glyph is 0.40 of the side but never under 6 pixels. At 16 pixels that is 6.4, truncated to
  // 6.
  font.setPixelSize(qMax(6, static_cast<int>(s * 0.40)));
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(0xC6, 0x28, 0x28));
  // The text box starts 0.06 of the side below the sheet's top, which pushes the centred character
  // a little down.
  p.drawText(sheet.adjusted(0, s * 0.06, 0, 0), Qt::AlignCenter, QStringLiteral("票"));
  return image;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
  return icon;
}

}  // namespace vantrel
