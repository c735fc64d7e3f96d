// The platform's file access as the loader uses it: names, letter case,
// the failures that end the program, and reads past the end.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "gif_bytes.h"
#include "platform/files.h"
#include "platform/program_end.h"

using namespace gif_bytes;
using testing_support::TestMachine;

namespace {

using FilesTest = PictureFolder;

// Windows matches names without regard to letter case along the whole path,
// and one folder there cannot hold two names that differ only in it.
#ifdef _WIN32
constexpr bool system_ignores_case = true;
#else
constexpr bool system_ignores_case = false;
#endif

const Bytes dot_picture = header4() + image_block(literal_image(2, 3, 1, 1, {1})) + trailer;

bool has_line(const TestMachine& t, const std::string& line) {
  const auto lines = t.trace_lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST_F(FilesTest, NameThatDiffersOnlyInLetterCase) {
  write_file("BATTLE1.GIF", dot_picture);
  std::filesystem::create_directory("sub");
  write_file("sub/Map1.Gif", dot_picture);
  for (const char* name : {"battle1.gif", "Battle1.gif", "sub/map1.gif", "sub/MAP1.GIF"}) {
    SCOPED_TRACE(name);
    TestMachine t;
    start_screen(t);
    EXPECT_EQ(show(t, name), -1);
    EXPECT_EQ(t.pixel(2, 3), 1);
  }
  TestMachine t("key Enter\n");
  start_screen(t);
  if (system_ignores_case) {
    EXPECT_EQ(show(t, "SUB/map1.gif"), -1);
    EXPECT_EQ(t.pixel(2, 3), 1);
  } else {
    // Only the last part of the name is matched that way.
    EXPECT_EQ(show(t, "SUB/map1.gif"), 1);
    EXPECT_TRUE(has_line(t, "fatal_error 76"));
  }
}

TEST_F(FilesTest, ExactNameComesFirstThenTheSmallestOfTheOthers) {
  if (system_ignores_case) GTEST_SKIP() << "the folder holds one name of each spelling";
  write_file("pic.gif", bytes("'GIF89a' w1 w1 00 00 00 3b"));
  write_file("PIC.GIF", dot_picture);
  write_file("Pic.gif", Bytes{'x', 'x', 'x', 'x'});
  platform::InputFile file;
  ASSERT_EQ(platform::open_input_file(file, "pic.gif"), 0);
  EXPECT_EQ(platform::read_file_byte(file), 'G');
  EXPECT_EQ(platform::read_file_byte(file), 'I');

  std::filesystem::remove("pic.gif");
  ASSERT_EQ(platform::open_input_file(file, "pIc.gif"), 0);
  EXPECT_EQ(platform::read_file_byte(file), 'G');  // PIC.GIF sorts before Pic.gif
}

TEST_F(FilesTest, FailuresToOpen) {
  std::filesystem::create_directory("folder.gif");
  write_file("real.gif", dot_picture);
  const struct {
    std::string name;
    int code;
  } cases[] = {
      {"missing.gif", platform::error_file_not_found},
      {"nowhere/missing.gif", platform::error_path_not_found},
      {"real.gif/inside.gif", platform::error_path_not_found},
      {"folder.gif", platform::error_path_file_access},
      {"a+b.gif", platform::error_bad_file_name},
      {"a\"b.gif", platform::error_bad_file_name},
      {"tab\t.gif", platform::error_bad_file_name},
      {std::string(300, 'n') + ".gif", platform::error_bad_file_name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::InputFile file;
    EXPECT_EQ(platform::open_input_file(file, c.name), c.code);
    EXPECT_EQ(file.descriptor, -1);
  }
  // The loader prints for a missing file and ends the program for the rest;
  // either way the host's report line names the file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine t("key Enter\n");
    start_screen(t);
    const std::string named = "voldram-replay: " + std::string(c.name) + ": ";
    if (c.code == platform::error_file_not_found) {
      EXPECT_EQ(show(t, c.name), -1);
      EXPECT_EQ(t.row_text(1), "File Not Found");
      EXPECT_EQ(t.reports.str(), named + "File Not Found\n");
    } else {
      EXPECT_EQ(show(t, c.name), 1);
      EXPECT_TRUE(has_line(t, "fatal_error " + std::to_string(c.code)));
      EXPECT_EQ(t.reports.str(), named + std::string(platform::error_message(c.code)) + " (error " +
                                     std::to_string(c.code) + ")\n");
    }
  }
  EXPECT_FALSE(std::filesystem::exists("missing.gif"));
}

TEST_F(FilesTest, UnreadableFileIsAnAccessError) {
  write_file("locked.gif", dot_picture);
  chmod("locked.gif", 0);
  if (access("locked.gif", R_OK) == 0) GTEST_SKIP() << "this user reads every file";
  platform::InputFile file;
  EXPECT_EQ(platform::open_input_file(file, "locked.gif"), platform::error_path_file_access);
}

TEST_F(FilesTest, ReadsPastTheEndYieldZerosAndRaiseTheFlag) {
  write_file("five", Bytes{1, 2, 3, 4, 5});
  platform::InputFile file;
  ASSERT_EQ(platform::open_input_file(file, "five"), 0);
  std::array<std::uint8_t, 16> peek{};
  platform::peek_bytes(file, peek.data(), peek.size());
  EXPECT_EQ(peek[4], 5);
  EXPECT_EQ(peek[5], 0);
  EXPECT_FALSE(file.end_reached);

  std::array<std::uint8_t, 4> out{};
  platform::read_bytes(file, out.data(), 4);
  EXPECT_EQ(out, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_FALSE(file.end_reached);
  // The last byte is not past the end.
  EXPECT_EQ(platform::read_file_byte(file), 5);
  EXPECT_FALSE(file.end_reached);
  platform::read_bytes(file, out.data(), 0);
  EXPECT_FALSE(file.end_reached);
  out.fill(9);
  platform::read_bytes(file, out.data(), 4);
  EXPECT_EQ(out, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(file.end_reached);
  // A read of nothing leaves the flag as it is.
  platform::read_bytes(file, out.data(), 0);
  EXPECT_TRUE(file.end_reached);
}

// Bytes that a text mode would take for line ends or the end of the file.
TEST_F(FilesTest, ReadsEveryByteAsItIs) {
  const Bytes content{'G', 0x1A, 0x00, 0x0D, 0x0A, 0x0A, 0x1A, 0xFF, 5};
  write_file("binary.gif", content);
  platform::InputFile file;
  ASSERT_EQ(platform::open_input_file(file, "binary.gif"), 0);
  Bytes back(content.size());
  platform::read_bytes(file, back.data(), back.size());
  EXPECT_EQ(back, content);
  EXPECT_FALSE(file.end_reached);
  platform::read_file_byte(file);
  EXPECT_TRUE(file.end_reached);
}

TEST_F(FilesTest, ReadsAcrossTheBuffersEdge) {
  Bytes big(platform::file_buffer_size * 2 + 100);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
  write_file("big", big);
  platform::InputFile file;
  ASSERT_EQ(platform::open_input_file(file, "big"), 0);
  Bytes back;
  std::array<std::uint8_t, 251> chunk{};
  while (back.size() < big.size()) {
    const std::size_t n = std::min(chunk.size(), big.size() - back.size());
    platform::read_bytes(file, chunk.data(), n);
    ASSERT_FALSE(file.end_reached);
    back.insert(back.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  }
  EXPECT_EQ(back, big);
  platform::read_file_byte(file);
  EXPECT_TRUE(file.end_reached);
}

// A pack lends a file only under a plain name it holds; a file of the pack
// that cannot be opened is that failure, not the current directory's file.
TEST_F(FilesTest, PackStandsInForTheFilesItHolds) {
  namespace fs = std::filesystem;
  fs::create_directories("pack/sub");
  fs::create_directory("sub");
  write_file("own.gif", bytes("'own'"));
  write_file("both.gif", bytes("'own'"));
  write_file("pack/both.gif", bytes("'pack'"));
  write_file("pack/PACKED.GIF", bytes("'pack'"));
  write_file("sub/deep.gif", bytes("'own'"));
  write_file("pack/sub/deep.gif", bytes("'pack'"));
  write_file("pack/deep.gif", bytes("'pack'"));
  fs::create_directory("pack/dir.gif");
  write_file("dir.gif", bytes("'own'"));
  const struct {
    const char* name;
    int opened;
    const char* first;  // the first bytes read
  } cases[] = {
      {"both.gif", 0, "pack"},
      {"own.gif", 0, "own"},
      {"packed.gif", 0, "pack"},
      {"sub/deep.gif", 0, "own"},
      {"none.gif", platform::error_file_not_found, ""},
      {"dir.gif", platform::error_path_file_access, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& pack :
         {std::string("pack"), std::string("pack/"), (fs::current_path() / "pack").string()}) {
      platform::InputFile file;
      ASSERT_EQ(platform::open_input_file(file, c.name, pack), c.opened) << pack;
      if (c.opened != 0) continue;
      std::string first(std::strlen(c.first), '\0');
      platform::read_bytes(file, reinterpret_cast<std::uint8_t*>(first.data()), first.size());
      EXPECT_EQ(first, c.first) << pack;
    }
  }
}
