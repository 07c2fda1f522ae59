#include "tarvik/archive_reader.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "tarvik/text.h"
#include "tarvik/unique_fd.h"

namespace tarvik {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint64_t kEndRecordBytes = 22;
constexpr std::uint64_t kTailBytes = kEndRecordBytes + 0xFFFF;
constexpr std::size_t kCentralRecordBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kInflateBlock = 65536;

using Entries = Result<std::vector<ArchiveEntry>, std::string>;

// Little-endian fields read with bounds: a field past the end fails the read.
class Fields {
 public:
  explicit Fields(std::string_view bytes) : bytes_(bytes) {}
  bool u16(std::size_t at, std::uint32_t& out) const { return read(at, 2, out); }
  bool u32(std::size_t at, std::uint32_t& out) const { return read(at, 4, out); }

 private:
  bool read(std::size_t at, std::size_t width, std::uint32_t& out) const {
    if (at > bytes_.size() || bytes_.size() - at < width) return false;
    out = 0;
    for (std::size_t i = width; i-- > 0;)
      out = (out << 8) | static_cast<unsigned char>(bytes_[at + i]);
    return true;
  }
  std::string_view bytes_;
};

// Exactly `size` bytes at `offset`.
bool read_at(int fd, std::uint64_t offset, std::size_t size, std::string& out) {
  out.resize(size);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

struct InflateStream {
  z_stream z{};
  bool ready = false;
  InflateStream() { ready = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
  ~InflateStream() {
    if (ready) inflateEnd(&z);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
};

enum class InflateOutcome { Done, BadStream, Unreadable };

// Inflates the raw deflate data at `offset` (`compressed` bytes, read in blocks) into `out`,
// which stops growing at `cap` bytes.
InflateOutcome inflate_at(int fd, std::uint64_t offset, std::uint64_t compressed, std::size_t cap, std::string& out) {
  InflateStream stream;
  if (!stream.ready) return InflateOutcome::BadStream;
  out.assign(cap, '\0');
  std::size_t produced = 0;
  std::uint64_t consumed = 0;
  std::string block;
  int rc = Z_OK;
  while (produced < cap) {
    if (stream.z.avail_in == 0) {
      if (consumed == compressed) return InflateOutcome::BadStream;  // the stream ended early
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kInflateBlock, compressed - consumed));
      if (!read_at(fd, offset + consumed, n, block)) return InflateOutcome::Unreadable;
      consumed += n;
      stream.z.next_in = reinterpret_cast<Bytef*>(block.data());
      stream.z.avail_in = static_cast<uInt>(n);
    }
    stream.z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    stream.z.avail_out = static_cast<uInt>(cap - produced);
    rc = inflate(&stream.z, Z_NO_FLUSH);
    produced = cap - stream.z.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return InflateOutcome::BadStream;
  }
  out.resize(produced);
  return InflateOutcome::Done;
}

}  // namespace

Result<struct ::stat, std::string> check_archive_source(const std::filesystem::path& path) {
  struct ::stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(std::string(kArchiveUnsafeSource));
  return st;
}

Entries read_archive_entries(const std::filesystem::path& path, const ArchiveAccept& accept) {
  auto source = check_archive_source(path);
  if (!source) return source.failure();
  const std::uint64_t size = static_cast<std::uint64_t>(source->st_size);
  if (size > kMaxArchiveBytes) return fail(std::string(kArchiveTooLarge));
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return fail(std::string(kArchiveUnreadable));
  if (size < kEndRecordBytes) return fail(std::string(kArchiveUnsupported));

  const std::uint64_t tail_start = size > kTailBytes ? size - kTailBytes : 0;
  std::string tail;
  if (!read_at(fd.get(), tail_start, static_cast<std::size_t>(size - tail_start), tail))
    return fail(std::string(kArchiveUnreadable));
  const Fields tail_fields(tail);

  // The end record nearest the end of the file whose comment reaches exactly that end.
  std::size_t end_at = 0;
  bool found = false;
  for (std::size_t pos = tail.size() - kEndRecordBytes + 1; pos-- > 0;) {
    std::uint32_t signature = 0, comment = 0;
    if (!tail_fields.u32(pos, signature) || signature != kEndSignature) continue;
    if (!tail_fields.u16(pos + 20, comment)) continue;
    if (pos + kEndRecordBytes + comment == tail.size()) {
      end_at = pos;
      found = true;
      break;
    }
  }
  if (!found) return fail(std::string(kArchiveUnsupported));

  std::uint32_t disk = 0, central_disk = 0, count = 0, central_size = 0, central_offset = 0;
  if (!tail_fields.u16(end_at + 4, disk) || !tail_fields.u16(end_at + 6, central_disk) ||
      !tail_fields.u16(end_at + 10, count) || !tail_fields.u32(end_at + 12, central_size) ||
      !tail_fields.u32(end_at + 16, central_offset))
    return fail(std::string(kArchiveMalformed));
  if (disk != 0 || central_disk != 0) return fail(std::string(kArchiveUnsupported));
  if (count == 0xFFFF) return fail(std::string(kArchiveMalformed));
  const std::uint64_t end_offset = tail_start + end_at;
  if (std::uint64_t{central_offset} + central_size > end_offset) return fail(std::string(kArchiveMalformed));

  std::string central;
  if (!read_at(fd.get(), central_offset, central_size, central)) return fail(std::string(kArchiveUnreadable));
  const Fields fields(central);

  std::vector<ArchiveEntry> entries;
  std::set<std::string, std::less<>> seen;
  std::uint64_t total = 0;
  std::size_t pos = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t signature = 0, flags = 0, method = 0, crc = 0, compressed = 0, declared = 0;
    std::uint32_t name_len = 0, extra_len = 0, comment_len = 0, local_offset = 0;
    if (pos + kCentralRecordBytes > central.size() || !fields.u32(pos, signature) || signature != kCentralSignature)
      return fail(std::string(kArchiveMalformed));
    if (!fields.u16(pos + 8, flags) || !fields.u16(pos + 10, method) || !fields.u32(pos + 16, crc) ||
        !fields.u32(pos + 20, compressed) || !fields.u32(pos + 24, declared) || !fields.u16(pos + 28, name_len) ||
        !fields.u16(pos + 30, extra_len) || !fields.u16(pos + 32, comment_len) || !fields.u32(pos + 42, local_offset))
      return fail(std::string(kArchiveMalformed));
    const std::size_t next = pos + kCentralRecordBytes + name_len + extra_len + comment_len;
    if (next > central.size()) return fail(std::string(kArchiveMalformed));
    std::string name = utf8_lossy(std::string_view(central).substr(pos + kCentralRecordBytes, name_len));
    pos = next;
    if (!accept(name)) continue;

    if (seen.count(name) != 0 || (flags & 1u) != 0 || (method != 0 && method != 8) ||
        declared > kMaxArchiveEntryBytes || total + declared > kMaxArchiveTotalBytes ||
        std::uint64_t{local_offset} + kLocalHeaderBytes > central_offset)
      return fail(std::string(kArchiveBadEntry));
    total += declared;

    std::string local;
    if (!read_at(fd.get(), local_offset, kLocalHeaderBytes, local)) return fail(std::string(kArchiveUnreadable));
    const Fields local_fields(local);
    std::uint32_t local_signature = 0, local_name = 0, local_extra = 0;
    if (!local_fields.u32(0, local_signature) || local_signature != kLocalSignature ||
        !local_fields.u16(26, local_name) || !local_fields.u16(28, local_extra))
      return fail(std::string(kArchiveBadEntry));
    const std::uint64_t data_at = std::uint64_t{local_offset} + kLocalHeaderBytes + local_name + local_extra;
    if (data_at + compressed > central_offset) return fail(std::string(kArchiveMalformed));

    std::string content;
    if (method == 0) {
      // A stored entry whose sizes differ cannot match; its bytes need not be read at all.
      if (compressed != declared) return fail(std::string(kArchiveChecksum));
      if (!read_at(fd.get(), data_at, compressed, content)) return fail(std::string(kArchiveUnreadable));
    } else {
      const std::size_t cap = declared == 0 ? 2 : std::size_t{declared} + 1;
      switch (inflate_at(fd.get(), data_at, compressed, cap, content)) {
        case InflateOutcome::Done:
          break;
        case InflateOutcome::BadStream:
          return fail(std::string(kArchiveBadEntry));
        case InflateOutcome::Unreadable:
          return fail(std::string(kArchiveUnreadable));
      }
    }
    if (content.size() != declared ||
        crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())) != crc)
      return fail(std::string(kArchiveChecksum));
    seen.insert(name);
    entries.push_back(ArchiveEntry{std::move(name), std::move(content)});
  }
  return entries;
}

Entries read_named_archive_entry(const std::filesystem::path& path, std::string_view name) {
  return read_archive_entries(path, [name](std::string_view candidate) { return candidate == name; });
}

}  // namespace tarvik
