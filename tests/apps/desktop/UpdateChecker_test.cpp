// The update check against a small HTTP server on 127.0.0.1 that the test runs itself.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "LocalHttpServer.h"
#include "desktop/UpdateChecker.h"

namespace vantrel::test {
namespace {

// The three arguments of one Finished signal, in the order they are emitted.
struct TOutcome {
  TUpdateChecker::TResult result;
  QString version;
  QUrl page;
};

// Runs one check and waits for its answer. The window is off, and the checker's 5000 ms timeout
// stays below the spy's 10000 ms wait.
TOutcome Check(const QUrl& address, const QString& running = QStringLiteral("1.3.2.0")) {
  TUpdateChecker checker;
  checker.ShowWindow = false;
  checker.TimeoutMs = 5000;
  checker.RunningVersion = running;
  checker.InfoAddress = address;
  // The spy is attached before the check starts, so no emission can be missed.
  QSignalSpy finished(&checker, &TUpdateChecker::Finished);
  EXPECT_TRUE(checker.CheckForUpdate());
  // The check returns at once; the answer comes later.
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(finished.wait(10000));
  // With no signal, or more than one, the result is reported as Failed. This also keeps args[0]
  // from being read out of a list with no entries.
  if (finished.count() != 1) return {TUpdateChecker::TResult::Failed, {}, {}};
  const QList<QVariant> args = finished.takeFirst();
  // The result travels in a QVariant and is read back as the checker's own enum type.
  return {args[0].value<TUpdateChecker::TResult>(), args[1].toString(), args[2].toUrl()};
}

TEST(UpdateCheckerTest, NewerVersionIsFound) {
  // CRLF line endings here; the next test uses LF, and both are read.
  TOneAnswerServer server(HttpOk(
      "[Vantrel]\r\nVersion=1.10.0.0\r\nDownload=https://example.org/vantrel/download.html\r\n"));
  const TOutcome outcome = Check(server.Address());
  // Fields compare as numbers: 10 is greater than 3 in the second field, although "1.10" would
  // sort before "1.3" as text.
  EXPECT_EQ(outcome.result, TUpdateChecker::TResult::Newer);
  EXPECT_EQ(outcome.version, "1.10.0.0");
  EXPECT_EQ(outcome.page, QUrl("https://example.org/vantrel/download.html"));
  EXPECT_TRUE(server.Request().startsWith("GET /vantrel-version.ini HTTP/1.1\r\n"));
  // The request carries the running version in the form Vantrel/<version>.
  EXPECT_TRUE(server.Request().contains("Vantrel/1.3.2.0"));
}

TEST(UpdateCheckerTest, SameOrOlderVersionIsNotOffered) {
  for (const char* version : {"1.3.2", "1.3.1.9"}) {
    TOneAnswerServer server(HttpOk(QByteArray("[Vantrel]\nVersion=") + version + "\n"));
    EXPECT_EQ(Check(server.Address()).result, TUpdateChecker::TResult::NotNewer) << version;
  }
}

TEST(UpdateCheckerTest, EveryFailureEndsQuietly) {
  // Nobody listens on the port any more.
  QUrl closed;
  {
    // The server is destroyed at the end of this block, so its port no longer has a listener.
    TOneAnswerServer gone(HttpOk(""));
    closed = gone.Address();
  }
  EXPECT_EQ(Check(closed).result, TUpdateChecker::TResult::Failed);
  // A page that is not there, and an answer that names no version.
  TOneAnswerServer missing(
      "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(Check(missing.Address()).result, TUpdateChecker::TResult::Failed);
  TOneAnswerServer garbage(HttpOk("<html>maintenance</html>"));
  EXPECT_EQ(Check(garbage.Address()).result, TUpdateChecker::TResult::Failed);
  // A running version that is no version cannot be compared.
  TOneAnswerServer newer(HttpOk("[Vantrel]\nVersion=9.0\n"));
  // The reply is fine, but "-1" cannot be compared (CompareVersions gives no order for it), so the
  // check fails.
  EXPECT_EQ(Check(newer.Address(), "-1").result, TUpdateChecker::TResult::Failed);
}

TEST(UpdateCheckerTest, ClosingTheWindowDuringACheckEndsItQuietly) {
  // The connection is accepted, so the request stays pending until the checker itself is
  // destroyed.
  QTcpServer silent;  // takes the connection and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  int finished = 0;
  {
    TUpdateChecker checker;
    checker.ShowWindow = false;
    checker.RunningVersion = "1.0.0.0";
    checker.InfoAddress =
        QUrl(QStringLiteral("http://127.0.0.1:%1/v.ini").arg(silent.serverPort()));
    QObject::connect(&checker, &TUpdateChecker::Finished, [&] { ++finished; });
    ASSERT_TRUE(checker.CheckForUpdate());
    // A second call while one is pending is refused.
    EXPECT_FALSE(checker.CheckForUpdate());  // one check at a time
    QTest::qWait(50);
  }
  // This wait comes after the checker is destroyed, so a late signal would have had time to arrive
  // and be counted.
  QTest::qWait(50);
  EXPECT_EQ(finished, 0);
}

TEST(UpdateCheckerTest, WithoutAnAddressNothingIsAsked) {
  TUpdateChecker checker;
  checker.RunningVersion = "1.0.0.0";
  QSignalSpy finished(&checker, &TUpdateChecker::Finished);
  // Without InfoAddress the call refuses at once, and no Finished follows within 100 ms.
  EXPECT_FALSE(checker.CheckForUpdate());
  EXPECT_FALSE(finished.wait(100));
}

TEST(UpdateCheckerTest, VersionsCompareByNumber) {
  struct TCase {
    const char* a;
    const char* b;
    // The sign of a against b (1, 0 or -1); empty when either side is not a version.
    std::optional<int> order;
  };
  const TCase cases[] = {{"1.10.0.0", "1.9.0.0", 1},  {"1.3.2", "1.3.2.0", 0},
                         {"1.3.2.0", "1.3.2.1", -1},  {"2", "1.99.99.99", 1},
                         {"", "1.0", std::nullopt},   {"1.x", "1.0", std::nullopt},
                         {"-1", "1.0", std::nullopt}, {"1..2", "1.0", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(UpdateCheckerTest, DownloadPageMustBeAWebAddress) {
  // A file: URL is dropped to an empty QUrl while the version is still read; only web addresses
  // are kept.
  EXPECT_EQ(
      ParseVersionInfo("[Vantrel]\nVersion=2.0\nDownload=file:///usr/bin/xterm\n")->downloadPage,
      QUrl());
  // Section and key names are matched regardless of case, and spaces around '=' are allowed.
  EXPECT_EQ(
      ParseVersionInfo("[vantrel]\nversion = 2.0\ndownload=http://example.org/d\n")->downloadPage,
      QUrl("http://example.org/d"));
  // Without a Version line nothing is parsed, even though a download page is given.
  EXPECT_FALSE(ParseVersionInfo("[Vantrel]\nDownload=https://example.org/\n"));
}

}  // namespace
}  // namespace vantrel::test
