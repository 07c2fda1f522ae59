#include "text/case_mapping.h"

#include <QString>

namespace tarvik::app {
namespace {

std::string to_std(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
QString from_std(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

std::string upper_case(std::string_view text) { return to_std(from_std(text).toUpper().toUtf8()); }
std::string lower_case(std::string_view text) { return to_std(from_std(text).toLower().toUtf8()); }

}  // namespace tarvik::app
