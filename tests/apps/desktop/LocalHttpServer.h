/*
 * Listens on a free loopback port chosen at construction and answers through Qt signals, so it
 * needs a running event loop. Every connection's bytes go into one shared request buffer; once
 * that buffer holds the blank line that ends HTTP headers, the fixed response is written and the
 * connection closed, and each closed socket deletes itself.
 */
#pragma once
// A one-answer HTTP server on 127.0.0.1 for the update check's tests: every request gets the same
// response.

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace vantrel::test {

// Answers every request with one fixed HTTP response.
class TOneAnswerServer {
 public:
  explicit TOneAnswerServer(QByteArray response) : response_(std::move(response)) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          request_ += socket->readAll();
          // Since the buffer is shared by all connections, every read after the first complete
          // request is answered at once.
          if (!request_.contains("\r\n\r\n")) return;
          socket->write(response_);
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
  }
  QUrl Address() const {
    return QUrl(
        QStringLiteral("http://127.0.0.1:%1/vantrel-version.ini").arg(server_.serverPort()));
  }
  const QByteArray& Request() const { return request_; }

 private:
  QTcpServer server_;
  QByteArray response_;
  QByteArray request_;
};

inline QByteArray HttpOk(const QByteArray& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace vantrel::test
