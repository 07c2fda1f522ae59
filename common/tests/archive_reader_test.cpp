// The bounded archive reader against well-formed, hostile and oversized archives.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "tarvik/archive_reader.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/testing/zip_bytes.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

const ArchiveAccept kAll = [](std::string_view) { return true; };

std::string outcome(const fs::path& path, const ArchiveAccept& accept = kAll) {
  auto r = read_archive_entries(path, accept);
  if (!r) return r.error();
  std::string names;
  for (const auto& e : *r) names += (names.empty() ? "" : ",") + e.name + "=" + std::to_string(e.data.size());
  return "[" + names + "]";
}

TEST(ArchiveReader, ReadsAcceptedEntriesInDirectoryOrder) {
  TempDir dir;
  ZipSpec spec;
  spec.entries = {{"a.txt", "alpha"}, {"skip/b.png", "beta"}, {"c", std::string(1000, 'c'), 0}};
  spec.comment = std::string(100, '#');
  write_zip(dir / "x.zip", spec);
  auto r = read_archive_entries(dir / "x.zip", [](std::string_view n) { return n != "skip/b.png"; });
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].name, "a.txt");
  EXPECT_EQ((*r)[0].data, "alpha");
  EXPECT_EQ((*r)[1].data, std::string(1000, 'c'));

  auto named = read_named_archive_entry(dir / "x.zip", "skip/b.png");
  ASSERT_TRUE(named);
  ASSERT_EQ(named->size(), 1u);
  EXPECT_EQ(named->front().data, "beta");
  auto missing = read_named_archive_entry(dir / "x.zip", "fabric.mod.json");
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());
}

TEST(ArchiveReader, HostileArchivesEndWithTheirSentence) {
  TempDir dir;
  auto bytes = [](ZipSpec spec) { return zip_bytes(spec); };
  const std::string empty = bytes({});
  std::string cut_comment = bytes({{{"a", "x"}}, "0123456789"});
  cut_comment.resize(cut_comment.size() - 1);  // the comment length overshoots the end
  ZipEntrySpec stored_mismatch{"a", "abc", 0};
  stored_mismatch.declared_size = 2;
  ZipEntrySpec inflates_longer{"a", "abcd"};
  inflates_longer.declared_size = 3;
  inflates_longer.crc = 0;
  ZipEntrySpec ends_early{"a", std::string(5000, 'z')};
  ends_early.raw = deflate_raw(std::string(5000, 'z')).substr(0, 4);
  ZipEntrySpec encrypted{"a", "x"};
  encrypted.flags = 1;
  ZipEntrySpec bad_crc{"a", "x"};
  bad_crc.crc = 1234;
  std::string bad_name = bytes({{{std::string("bad\xff") + "name", "x"}}});
  std::string far_directory = bytes({{{"a", "x"}}});
  far_directory[far_directory.size() - 6] = 0x7f;  // central directory offset beyond the end record

  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"21 bytes", std::string(21, '\0'), kArchiveUnsupported},
      {"empty archive", empty, "[]"},
      {"comment length past the end", cut_comment, kArchiveUnsupported},
      {"no end record", std::string(100, 'x'), kArchiveUnsupported},
      {"second disk", bytes({{}, "", std::nullopt, 1}), kArchiveUnsupported},
      {"zip64 count", bytes({{}, "", 0xFFFF}), kArchiveMalformed},
      {"count beyond the directory", bytes({{{"a", "x"}}, "", 2}), kArchiveMalformed},
      {"directory outside", far_directory, kArchiveMalformed},
      {"method 14", bytes({{{"a", "x", 14}}}), kArchiveBadEntry},
      {"encrypted", bytes({{encrypted}}), kArchiveBadEntry},
      {"same name twice", bytes({{{"a", "x"}, {"a", "y"}}}), kArchiveBadEntry},
      {"stream ends early", bytes({{ends_early}}), kArchiveBadEntry},
      {"stored sizes differ", bytes({{stored_mismatch}}), kArchiveChecksum},
      {"inflates one byte long", bytes({{inflates_longer}}), kArchiveChecksum},
      {"wrong crc", bytes({{bad_crc}}), kArchiveChecksum},
      {"bad UTF-8 name", bad_name, "[bad\xEF\xBF\xBDname=1]"},
  };
  for (const auto& c : cases) {
    write_file(dir / "case.zip", c.bytes);
    EXPECT_EQ(outcome(dir / "case.zip"), c.expected) << c.what;
  }

  // What `accept` refuses is never examined.
  write_file(dir / "case.zip", bytes({{{"a", "x", 14}, {"b", "1"}, {"b", "2"}, {"c", "ok"}}}));
  EXPECT_EQ(outcome(dir / "case.zip", [](std::string_view n) { return n == "c"; }), "[c=2]");
}

TEST(ArchiveReader, RefusesSourcesThatAreNotPlainFiles) {
  TempDir dir;
  write_zip(dir / "real.zip", ZipSpec{});
  fs::create_directory(dir / "folder.zip");
  fs::create_symlink(dir / "real.zip", dir / "link.zip");
  ::mkfifo((dir / "pipe.zip").c_str(), 0600);
  for (const char* name : {"missing.zip", "folder.zip", "link.zip", "pipe.zip"})
    EXPECT_EQ(outcome(dir / name), kArchiveUnsafeSource) << name;
}

TEST(ArchiveReader, SizeLimitsHoldAtTheirExactValues) {
  TempDir dir;
  // A sparse archive: an empty end record at the very end of a file of the size under test.
  const std::string end = zip_bytes(ZipSpec{{}, "", std::nullopt, 0});
  for (std::uint64_t size : {kMaxArchiveBytes, kMaxArchiveBytes + 1}) {
    {
      int fd = ::open((dir / "big.zip").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, end.data(), end.size(), static_cast<off_t>(size - end.size())),
                static_cast<ssize_t>(end.size()));
      ::close(fd);
    }
    EXPECT_EQ(outcome(dir / "big.zip"), size == kMaxArchiveBytes ? "[]" : kArchiveTooLarge);
  }

  const std::string four_mib(kMaxArchiveEntryBytes, 'm');
  write_zip_files(dir / "entry.zip", {{"exact", four_mib}});
  EXPECT_EQ(outcome(dir / "entry.zip"), "[exact=4194304]");
  write_zip_files(dir / "entry.zip", {{"over", four_mib + "m"}});
  EXPECT_EQ(outcome(dir / "entry.zip"), kArchiveBadEntry);

  // Sixteen entries of 4 MiB fill the 64 MiB budget exactly; one byte more is refused.
  ZipSpec total;
  for (int i = 0; i < 16; ++i) total.entries.push_back({"e" + std::to_string(i), four_mib});
  write_zip(dir / "total.zip", total);
  auto all = read_archive_entries(dir / "total.zip", kAll);
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(all->size(), 16u);
  total.entries.push_back({"one-more", "1"});
  write_zip(dir / "total.zip", total);
  EXPECT_EQ(outcome(dir / "total.zip"), kArchiveBadEntry);
}

}  // namespace
}  // namespace tarvik::testing
