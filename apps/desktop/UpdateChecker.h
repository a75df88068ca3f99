#pragma once
// The start-up update check. Given the running version text and the address of a small
// version-information file, it fetches that file in the background on Qt's asynchronous network
// stack, compares the versions by number and, when the file names a newer version, offers in a
// window of its own to open the download page. Nothing waits for it and every failure (no
// address, no network, a bad answer) ends the check silently.
//
// The version-information file is an INI text:
//   [Vantrel]
//   Version=1.2.0.0
//   Download=https://example.org/vantrel/download.html

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vantrel {

// -1, 0 or 1 as version a is older than, the same as or newer than b, comparing the dot-separated
// numbers in turn (missing numbers count as 0); nullopt when either is no version text.
std::optional<int> CompareVersions(const QString& a, const QString& b);

struct TVersionInfo {
  QString version;
  QUrl downloadPage;  // http or https only; empty otherwise
};
// The version-information file, or nullopt when it names no valid version.
std::optional<TVersionInfo> ParseVersionInfo(const QByteArray& text);

class TUpdateChecker : public QObject {
  Q_OBJECT

 public:
  enum class TResult { Newer, NotNewer, Failed };
  Q_ENUM(TResult)

  // Largest version-information file accepted.
  static constexpr qint64 kMaxInfoSize = 64 * 1024;

  explicit TUpdateChecker(QObject* parent = nullptr);
  ~TUpdateChecker() override;

  QString RunningVersion;
  QUrl InfoAddress;
  // Whether a newer version is offered in a window (tests turn it off and watch Finished).
  bool ShowWindow = true;
  int TimeoutMs = 15000;

  // Starts the check and returns at once; false when there is nothing to ask (no address).
  bool CheckForUpdate();

 signals:
  void Finished(vantrel::TUpdateChecker::TResult result, const QString& latestVersion,
                const QUrl& downloadPage);

 private:
  void ReplyFinished();
  void Offer(const TVersionInfo& info);

  QNetworkAccessManager* network_ = nullptr;
  QPointer<QNetworkReply> reply_;
};

}  // namespace vantrel
