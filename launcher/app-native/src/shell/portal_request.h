#pragma once
// Receives the Response signal of one desktop portal request and stops the waiting loop.
#include <QEventLoop>
#include <QObject>
#include <QVariantMap>
#include <optional>

namespace tarvik::app {

class PortalRequest final : public QObject {
  Q_OBJECT
 public:
  explicit PortalRequest(QEventLoop& loop) : loop_(loop) {}
  bool answered() const { return answered_; }
  unsigned response() const { return response_; }
  const QVariantMap& results() const { return results_; }

 public Q_SLOTS:
  void respond(uint response, const QVariantMap& results) {
    if (answered_) return;
    answered_ = true;
    response_ = response;
    results_ = results;
    loop_.quit();
  }

 private:
  QEventLoop& loop_;
  bool answered_ = false;
  unsigned response_ = 2;
  QVariantMap results_;
};

}  // namespace tarvik::app
