/*
 * Checks in the background whether a newer version exists. `CheckForUpdate` starts an HTTP get,
 * capped in size and time, and `ReplyFinished` parses the INI reply with `ParseVersionInfo`. It
 * then compares the parsed version with `RunningVersion` through `CompareVersions` and emits
 * `Finished` with one of three results. Only a newer version opens the non-modal offer from
 * `Offer`. `reply_` marks a check in flight, and both the destructor and the finish handler clear
 * it.
 */
#include "desktop/UpdateChecker.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWidget>

#include "invoice/IniFile.h"

namespace vantrel {
namespace {

// The numbers of a version text ("1.3.2.0"); empty when it is none.
QList<qulonglong> VersionNumbers(const QString& text) {
  QList<qulonglong> numbers;
  const QStringList parts = text.trimmed().split(QLatin1Char('.'));
  // At most 8 parts of at most 9 digits each are accepted, so every number fits in `qulonglong`
  // without overflow.
  if (parts.size() > 8) return {};
  for (const QString& part : parts) {
    bool ok = false;
    // Requiring a leading digit rejects signs and blanks, such as "+1" or " 2", that `toULongLong`
    // might otherwise accept; "1.2a" fails the conversion and gives an empty list.
    if (part.isEmpty() || part.size() > 9 || !part.front().isDigit()) return {};
    const qulonglong n = part.toULongLong(&ok);
    if (!ok) return {};
    numbers << n;
  }
  return numbers;
}

}  // namespace

std::optional<int> CompareVersions(const QString& a, const QString& b) {
  QList<qulonglong> x = VersionNumbers(a), y = VersionNumbers(b);
  if (x.isEmpty() || y.isEmpty()) return std::nullopt;
  while (x.size() < y.size()) x << 0;
  while (y.size() < x.size()) y << 0;
  for (qsizetype i = 0; i < x.size(); ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

std::optional<TVersionInfo> ParseVersionInfo(const QByteArray& text) {
  const TIniFile ini(std::string_view(text.constData(), static_cast<size_t>(text.size())));
  TVersionInfo info;
  info.version = QString::fromStdString(ini.ReadString("Vantrel", "Version", ""));
  if (VersionNumbers(info.version).isEmpty()) return std::nullopt;
  const QUrl page(QString::fromStdString(ini.ReadString("Vantrel", "Download", "")),
                  QUrl::StrictMode);
  // Only a web page may be opened; a file or program address from the network never is.
  if (page.isValid() &&
      (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http")))
    info.downloadPage = page;
  return info;
}

TUpdateChecker::TUpdateChecker(QObject* parent) : QObject(parent) {}

TUpdateChecker::~TUpdateChecker() {
  // A check still running when the window closes ends without telling anyone.
  if (reply_) {
    // Disconnecting first keeps the abort's finished signal from reaching `ReplyFinished` on an
    // object being destroyed.
    reply_->disconnect(this);
    reply_->abort();
  }
}

bool TUpdateChecker::CheckForUpdate() {
  // A non-null `reply_` means a check is already running, so only one runs at a time.
  if (InfoAddress.isEmpty() || !InfoAddress.isValid() || reply_) return false;
  if (!network_) network_ = new QNetworkAccessManager(this);
  QNetworkRequest request(InfoAddress);
  request.setTransferTimeout(TimeoutMs);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vantrel/") + RunningVersion);
  reply_ = network_->get(request);
  connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
    // Once more than `kMaxInfoSize` bytes arrive, the reply is aborted; it then finishes with an
    // error and the result is `Failed`.
    if (received > kMaxInfoSize && reply_) reply_->abort();
  });
  connect(reply_, &QNetworkReply::finished, this, &TUpdateChecker::ReplyFinished);
  return true;
}

void TUpdateChecker::ReplyFinished() {
  QNetworkReply* reply = reply_;
  // `reply_` is cleared before anything else, so a new check can start from the `Finished`
  // handler.
  reply_ = nullptr;
  if (!reply) return;
  reply->deleteLater();
  // A status of 0 means the reply carries no HTTP status, which is accepted like 200.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  std::optional<TVersionInfo> info;
  if (reply->error() == QNetworkReply::NoError && (status == 0 || status == 200))
    info = ParseVersionInfo(reply->read(kMaxInfoSize + 1).left(kMaxInfoSize));
  const std::optional<int> order =
      info ? CompareVersions(info->version, RunningVersion) : std::nullopt;
  if (!order) {
    emit Finished(TResult::Failed, {}, {});
    return;
  }
  // A version equal to or older than the running one counts as `NotNewer`.
  if (*order <= 0) {
    emit Finished(TResult::NotNewer, info->version, info->downloadPage);
    return;
  }
  if (ShowWindow) Offer(*info);
  emit Finished(TResult::Newer, info->version, info->downloadPage);
}

void TUpdateChecker::Offer(const TVersionInfo& info) {
  QString text = QStringLiteral("Vantrel 有新版本 V%1 可以使用（正在使用的版本是 V%2）。")
                     .arg(info.version, RunningVersion);
  if (!info.downloadPage.isEmpty()) text += QStringLiteral("\n\n是否打开下载页面？");
  auto* box = new QMessageBox(
      QMessageBox::Information, QStringLiteral("Vantrel 软件更新"), text,
      info.downloadPage.isEmpty() ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No,
      qobject_cast<QWidget*>(parent()));
  box->setTextFormat(Qt::PlainText);
  if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->setText(QStringLiteral("是(&Y)"));
  if (QAbstractButton* no = box->button(QMessageBox::No)) no->setText(QStringLiteral("否(&N)"));
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->setText(QStringLiteral("确定"));
  // The box deletes itself when closed, because nothing else keeps the pointer.
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The page is copied so the lambda does not hold a reference to `info`, which does not outlive
  // this call.
  const QUrl page = info.downloadPage;
  connect(box, &QMessageBox::buttonClicked, box, [box, page](QAbstractButton* button) {
    if (box->standardButton(button) == QMessageBox::Yes) QDesktopServices::openUrl(page);
  });
  // The window does not block the main window: the person answers when it suits them.
  box->setWindowModality(Qt::NonModal);
  box->show();
}

}  // namespace vantrel
