// The modpack archive reader: any bytes as a pack file, through the index, the content file
// list and the override files written into a scratch folder that is removed afterwards.
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tarvik/backend/modpacks/mrpack.h"
#include "tarvik/unique_fd.h"

namespace modpacks = tarvik::modpacks;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = ::memfd_create("fuzz-mrpack", MFD_CLOEXEC);
  if (fd < 0) return 0;
  tarvik::UniqueFd file(fd);
  if (::write(fd, data, size) != static_cast<ssize_t>(size) || ::lseek(fd, 0, SEEK_SET) != 0) return 0;
  tarvik::ZipArchive archive = tarvik::open_zip_archive(std::move(file));
  if (!archive) return 0;
  auto index = modpacks::read_mrpack_index(archive.get());
  if (!index) return 0;
  (void)modpacks::read_mrpack_files(*index);
  std::string scratch = (std::filesystem::temp_directory_path() / "mrpack-fuzz-XXXXXX").string();
  if (!::mkdtemp(scratch.data())) return 0;
  (void)modpacks::import_mrpack(archive.get(), scratch);
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return 0;
}
