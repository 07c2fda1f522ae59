// The jar reader: any bytes as a mod jar (from a file descriptor) and as a nested jar (in
// memory), with the jar-in-jar walk and the dependency check over what it finds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "tarvik/backend/content/jar_metadata.h"
#include "tarvik/unique_fd.h"

namespace content = tarvik::content;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::uint64_t budget = content::kNestedJarBudget;
  auto nested = content::read_nested_jar_records(bytes, "fuzz.jar", true, 1, budget);
  if (nested.ok()) {
    for (const auto& record : *nested)
      if (auto d = record.metadata.find("depends"); d != record.metadata.end())
        (void)content::has_unmet_dependencies(*d, *nested);
  }
  const int fd = ::memfd_create("fuzz-jar", MFD_CLOEXEC);
  if (fd < 0) return 0;
  tarvik::UniqueFd file(fd);
  if (::write(fd, data, size) != static_cast<ssize_t>(size) || ::lseek(fd, 0, SEEK_SET) != 0) return 0;
  budget = content::kNestedJarBudget;
  (void)content::read_mod_jar_records(std::move(file), "fuzz.jar", true, budget);
  return 0;
}
