// libFuzzer target: the picture checker over a folder the input describes,
// of the game's pictures (from VOLDRAM_FUZZ_PICTURES) and other files under
// the game's names, near names and odd ones: in other letter cases, with
// other extensions, blanks, one letter changed, as folders, cut short, with
// a byte changed, empty, or the input's own bytes. A crash, a leak, a
// sanitizer report, a hang, or a report whose lines do not name a picture of
// the game or a file of the folder, or whose summary does not end it, are
// findings.
//
// Each input is a run of entries of four bytes (and the bytes an entry
// takes as its content or its name): the picture, the form of its name, the
// kind of its content and a number for that kind.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "checker/picture_check.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "checker_fuzz: %s\n", what);
    std::abort();
  }
}

struct Pictures {
  std::vector<checker::GamePicture> list = checker::game_pictures();
  std::vector<std::vector<std::uint8_t>> bytes;  // of each, from VOLDRAM_FUZZ_PICTURES
};

const Pictures& pictures() {
  static const Pictures all = [] {
    Pictures p;
    const char* folder = std::getenv("VOLDRAM_FUZZ_PICTURES");
    for (const auto& picture : p.list) {
      std::vector<std::uint8_t> bytes;
      if (folder != nullptr) {
        std::ifstream in(fs::path(folder) / picture.name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      p.bytes.push_back(std::move(bytes));
    }
    return p;
  }();
  return all;
}

// The input, taken a byte or a run at a time; 0 past its end.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  bool more() const { return pos + 4 <= size; }
  std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
  std::string text(std::size_t n) {
    std::string out;
    for (; n > 0 && pos < size; --n) out += static_cast<char>(data[pos++]);
    return out;
  }
};

std::string upper(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// The name of an entry: a game's name in one of its forms, or odd bytes.
std::string entry_name(const std::string& name, std::uint8_t form, Reader& in) {
  const std::string stem = name.substr(0, name.rfind('.'));
  switch (form % 10) {
    case 0: return name;
    case 1: return upper(name);
    case 2: return upper(name.substr(0, 1)) + name.substr(1);
    case 3: return stem + ".GIF";
    case 4: {  // one letter changed
      std::string near = name;
      near[in.byte() % stem.size()] = static_cast<char>('a' + in.byte() % 26);
      return near;
    }
    case 5: return stem + ".png";
    case 6: return name + " ";
    case 7: return name + ".bak";
    case 8: return stem;
    default: {
      // Odd bytes, kept to one plain file name.
      std::string odd = in.text(in.byte() % 24);
      for (char& c : odd) {
        if (c == '/' || c == '\0') c = '_';
      }
      return odd.empty() || odd == "." || odd == ".." ? "_" : odd;
    }
  }
}

void write(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// One entry of the folder.
void make_entry(const fs::path& folder, Reader& in) {
  const Pictures& p = pictures();
  const std::size_t which = in.byte() % p.list.size();
  const std::string name = entry_name(p.list[which].name, in.byte(), in);
  const std::uint8_t kind = in.byte();
  const std::uint8_t number = in.byte();
  const fs::path path = folder / name;
  std::error_code ec;
  if (fs::exists(path, ec)) return;
  std::vector<std::uint8_t> bytes = p.bytes[which];
  switch (kind % 6) {
    case 0: break;  // the picture itself
    case 1: bytes.resize(std::min<std::size_t>(bytes.size(), 64U * number)); break;  // cut short
    case 2:
      if (!bytes.empty()) bytes[(37U * number * number) % bytes.size()] ^= 0x5A;
      break;
    case 3: bytes.clear(); break;
    case 4: fs::create_directory(path, ec); return;
    default: {
      const std::string own = in.text(number);
      bytes.assign(own.begin(), own.end());
      break;
    }
  }
  write(path, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = fuzz::scratch_path("folder");
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  Reader in{data, size};
  for (int entries = 0; entries < 48 && in.more(); ++entries) make_entry(folder, in);

  std::set<std::string> names;
  for (const auto& picture : pictures().list) names.insert(picture.name);
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    names.insert(name);
    names.insert("\"" + name + "\"");  // a name with blanks at its ends, as a line shows it
  }

  const fs::path back = fs::current_path();
  check(chdir(folder.c_str()) == 0, "cannot enter the folder");
  const checker::CheckReport report = checker::check_pictures("fuzz");
  check(chdir(back.c_str()) == 0, "cannot leave the folder");

  check(!report.lines.empty(), "no summary");
  const std::string& summary = report.lines.back();
  check(summary.starts_with("fuzz: "), "the summary does not end the report");
  check(report.playable == (summary.find("can be played through") != std::string::npos),
        "the summary and the verdict disagree");
  for (std::size_t i = 0; i + 1 < report.lines.size(); ++i) {
    const std::string& line = report.lines[i];
    // Every line names its file first; a name may hold ": " itself.
    bool named = false;
    for (std::size_t at = line.find(": "); at != std::string::npos; at = line.find(": ", at + 1))
      named = named || names.count(line.substr(0, at)) != 0;
    check(named, "a line names no picture and no file of the folder");
  }
  return 0;
}
