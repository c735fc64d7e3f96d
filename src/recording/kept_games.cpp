#include "recording/kept_games.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/durable_file.h"

namespace recording {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view prefix = "game-";
constexpr std::string_view suffix = ".rec";

// A path as UTF-8 on every system: Windows' narrow strings would lose the
// letters of a user's name outside its code page.
std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

bool is_kept_name(const std::string& name) {
  return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
         name.ends_with(suffix);
}

std::string read_text(std::FILE* in) { return read_script_text(in); }

// "game-YYYYMMDD-HHMMSS-PID.rec" to "YYYY-MM-DD HH:MM:SS".
std::string when_of(const std::string& name) {
  if (name.size() < 20 || name[13] != '-') return "";
  return name.substr(5, 4) + "-" + name.substr(9, 2) + "-" + name.substr(11, 2) + " " +
         name.substr(14, 2) + ":" + name.substr(16, 2) + ":" + name.substr(18, 2);
}

std::vector<fs::path> kept_files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && is_kept_name(utf8(it->path().filename()))) {
      files.push_back(it->path());
    }
  }
  // The names sort by when the games began; newest first.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return utf8(a.filename()) > utf8(b.filename());
  });
  return files;
}

// The program a recording's format line names, or empty.
std::string made_by(std::string_view text) {
  std::size_t at = text.starts_with("format ") ? 0 : text.find("\nformat ");
  if (at == std::string_view::npos) return "";
  if (text[at] == '\n') ++at;
  std::string_view line = text.substr(at, text.find('\n', at) - at);
  if (line.ends_with('\r')) line.remove_suffix(1);
  const auto blank = line.find(' ', 7);
  return blank == std::string_view::npos ? "" : std::string(line.substr(blank + 1));
}

}  // namespace

std::string kept_file_name(const std::tm& local, long process_id) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string(prefix) + stamp + "-" + std::to_string(process_id) + std::string(suffix);
}

std::string kept_game_began(const fs::path& file) {
  const std::string when = when_of(utf8(file.filename()));
  return when.empty() ? "" : when.substr(11, 5);
}

std::vector<KeptEntry> list_kept_games(const fs::path& folder) {
  std::vector<KeptEntry> entries;
  for (const fs::path& file : kept_files(folder)) {
    std::FILE* in = platform::open_path(file, "rb");
    if (!in) continue;
    const std::string text = read_text(in);
    std::fclose(in);
    entries.push_back({file, when_of(utf8(file.filename())), read_kept_text(text)});
  }
  return entries;
}

std::string kept_game_line(const KeptEntry& entry) {
  const std::string stage =
      entry.text.stage == 0 ? "before stage 1" : "stage " + std::to_string(entry.text.stage);
  const std::string how = entry.text.ended ? entry.text.outcome : "not ended";
  return entry.when + "  " + stage + ", " + how + "  " + utf8(entry.file);
}

void prune_kept_games(const fs::path& folder, std::size_t keep) {
  const std::vector<fs::path> files = kept_files(folder);
  std::error_code ec;
  for (std::size_t i = keep; i < files.size(); ++i) fs::remove(files[i], ec);
}

fs::path set_aside(const fs::path& file) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    fs::path moved = file;
    moved += n == 1 ? ".set-aside" : ".set-aside-" + std::to_string(n);
    if (fs::exists(moved, ec)) continue;
    fs::rename(file, moved, ec);
    return ec ? fs::path() : moved;
  }
  return {};
}

std::string set_aside_line(const fs::path& file, const fs::path& moved, std::string_view why) {
  return "the kept game " + utf8(file.filename()) + " cannot go on (" + std::string(why) + "); " +
         (moved.empty() ? "it is left as it is" : "it is kept as " + utf8(moved));
}

std::optional<FoundGame> find_game_to_go_on(const fs::path& folder,
                                            std::vector<std::string>& refused) {
  for (const fs::path& file : kept_files(folder)) {
    std::FILE* stream = platform::open_path(file, "r+b");
    if (!stream) continue;
    // A game another window is playing is not this one's to go on with.
    if (!platform::lock_file(stream)) {
      std::fclose(stream);
      continue;
    }
    const std::string text = read_text(stream);
    const KeptText kept = read_kept_text(text);
    if (kept.ended) {
      std::fclose(stream);
      continue;
    }
    std::string why;
    ScriptError error;
    std::optional<std::deque<ScriptEvent>> events;
    bool calm = false;
    const std::string program = made_by(kept.whole);
    if (text.size() > max_script_bytes) {
      why = "it is larger than a recording can be";
    } else if (!program.empty() && program != "Voldram " VOLDRAM_VERSION) {
      why = "it was played with " + program + ", not this Voldram " VOLDRAM_VERSION;
    } else if (events = parse_recording(kept.whole, error, &calm); !events) {
      why = "it is damaged: " + error_text(error);
    }
    if (why.empty()) {
      // A torn last line goes: the game writes on from its last whole event.
      if (!platform::cut_file(stream, kept.whole.size()) || std::fseek(stream, 0, SEEK_END) != 0) {
        why = "it cannot be written";
      }
    }
    if (!why.empty()) {
      std::fclose(stream);
      refused.push_back(set_aside_line(file, set_aside(file), why));
      continue;
    }
    return FoundGame{file, std::move(*events), stream, calm};
  }
  return std::nullopt;
}

}  // namespace recording
