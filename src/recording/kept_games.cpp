/*
 * Finds the kept recordings in a folder by their names, decides which can go on, and opens one to
 * be written on. list_kept_games reads them newest first, and pruning, the survey and the search
 * all start from its result. A file's lock tells that another window is playing it, and a damaged
 * file is renamed instead of deleted. examine_kept_game judges a game without keeping it open, so
 * open_game_to_go_on checks again under the lock before it hands the stream over. Failures come
 * back as values and lines for the player.
 */
#include "recording/kept_games.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/files.h"
#include "platform/picture_folder.h"
#include "platform/program_end.h"
#include "recording/cues.h"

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

// Something must stand between prefix and suffix, so "game-.rec" is refused. A file set aside ends
// in ".set-aside" or a number, not in ".rec", and so drops out of the list of kept games.
bool is_kept_name(const std::string& name) {
  return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
         name.ends_with(suffix);
}

std::string read_text(std::FILE* in) { return read_script_text(in); }

// "game-YYYYMMDD-HHMMSS-PID.rec" to "YYYY-MM-DD HH:MM:SS".
std::string when_of(const std::string& name) {
  // Cuts by position: in "game-20270102-231504-77.rec" the date starts at 5, the dash is at 13 and
  // the time starts at 14, which gives "2027-01-02 23:15:04". Only the length and that dash are
  // tested, not the digits.
  if (name.size() < 20 || name[13] != '-') return "";
  return name.substr(5, 4) + "-" + name.substr(9, 2) + "-" + name.substr(11, 2) + " " +
         name.substr(14, 2) + ":" + name.substr(16, 2) + ":" + name.substr(18, 2);
}

std::vector<fs::path> kept_files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A folder that cannot be opened sets `ec`, so the loop does not run and the list is empty.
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
  // The search starts after "format ", so "format N NAME" gives "NAME" and a line with no second
  // blank gives nothing.
  const auto blank = line.find(' ', 7);
  return blank == std::string_view::npos ? "" : std::string(line.substr(blank + 1));
}

// Why the text cannot go on as a recording of this program, or empty.
std::string why_damaged(const std::string& text, const KeptText& kept,
                        std::optional<std::deque<ScriptEvent>>& events, bool& calm) {
  // Size is judged on the full text, the rest on the whole lines, so a torn last line is no
  // damage. The program is compared before parsing, so that a recording of another version is
  // refused for that and not for a line this one cannot read. `events` may be used only when the
  // result is empty.
  const std::string program = made_by(kept.whole);
  if (text.size() > max_script_bytes) return "it is larger than a recording can be";
  if (!program.empty() && program != "Voldram " VOLDRAM_VERSION) {
    return "it was played with " + program + ", not this Voldram " VOLDRAM_VERSION;
  }
  ScriptError error;
  events = parse_recording(kept.whole, error, &calm);
  if (!events) return "it is damaged: " + error_text(error);
  return "";
}

std::string errno_text() { return std::generic_category().message(errno); }

// True when another process holds the file's lock.
bool held_elsewhere(const fs::path& file) {
  std::FILE* stream = platform::open_path(file, "r+b");
  if (!stream) return false;
  // The answer holds for this moment only, as the file is closed again; open_game_to_go_on takes
  // the lock anew and keeps it. A file that cannot be opened counts as not held.
  const bool held = !platform::lock_file(stream);
  std::fclose(stream);
  return held;
}

// "2027-01-02 23:15" of "2027-01-02 23:15:04".
std::string minute_of(const std::string& when) { return when.substr(0, 16); }

// How a player starts with `pictures` (from a run with `here`), for the game
// numbered `number` (0: named by its file).
std::string start_line(const PicturesPlayed& pictures, const PicturesPlayed& here,
                       std::size_t number, const fs::path& file) {
  std::string line = "voldram";
  // The pictures are named only where they differ from this run's, a pack whenever there is one.
  if (!pictures.pictures.empty() && pictures.pictures != here.pictures) {
    line += " --pictures \"" + pictures.pictures + "\"";
  }
  if (!pictures.pack.empty()) line += " --pack \"" + pictures.pack + "\"";
  return line + " --continue " + (number ? std::to_string(number) : "\"" + utf8(file) + "\"");
}

bool is_folder(const std::string& utf8_path) {
  std::error_code ec;
  // An empty path names no folder, so none can be missing.
  return utf8_path.empty() || fs::is_directory(platform::path_from_utf8(utf8_path), ec);
}

}  // namespace

std::string kept_file_name(const std::tm& local, long process_id) {
  char stamp[32];
  // when_of reads this stamp back by position, so its widths must not change, and the names sort
  // by time because the largest unit comes first. The process number keeps apart two windows that
  // begin a game in the same second.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string(prefix) + stamp + "-" + std::to_string(process_id) + std::string(suffix);
}

std::string kept_game_began(const fs::path& file) {
  const std::string when = when_of(utf8(file.filename()));
  // Characters 11 to 15 of "2027-01-02 23:15:04" are "23:15".
  return when.empty() ? "" : when.substr(11, 5);
}

KeptEntry read_kept_entry(const fs::path& file) {
  KeptEntry entry{file, when_of(utf8(file.filename())), {}, {}, {}};
  // Cleared so that the reason given after a failed open is not left over from an earlier call.
  errno = 0;
  std::FILE* in = platform::open_path(file, "rb");
  if (!in) {
    entry.unreadable = errno_text();
    return entry;
  }
  const std::string text = read_text(in);
  std::fclose(in);
  entry.text = read_kept_text(text);
  entry.played = read_pictures_played(entry.text.whole);
  return entry;
}

std::vector<KeptEntry> list_kept_games(const fs::path& folder) {
  std::vector<KeptEntry> entries;
  for (const fs::path& file : kept_files(folder)) entries.push_back(read_kept_entry(file));
  return entries;
}

std::vector<fs::path> set_aside_files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = utf8(it->path().filename());
    // Searched for anywhere in the name, so that numbered ones such as ".rec.set-aside-2" are
    // found too.
    if (name.starts_with(prefix) &&
        name.find(std::string(suffix) + ".set-aside") != std::string::npos) {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string kept_game_line(const KeptEntry& entry, std::size_t number) {
  std::string line = std::to_string(number) + "  " + entry.when + "  ";
  if (!entry.unreadable.empty())
    return line + "cannot be read (" + entry.unreadable + ")  " + utf8(entry.file);
  const std::string stage =
      entry.text.stage == 0 ? "before stage 1" : "stage " + std::to_string(entry.text.stage);
  std::string how = entry.text.ended ? entry.text.outcome : "not ended";
  if (!entry.text.ended && !entry.text.hit_points.empty())
    how += ", hit points " + entry.text.hit_points;
  line += stage + ", " + how + "  ";
  if (!entry.played.pack.empty()) line += "pack " + entry.played.pack + "  ";
  return line + utf8(entry.file);
}

void prune_kept_games(const fs::path& folder, std::size_t keep) {
  std::size_t with_progress = 0;
  std::error_code ec;
  // The entries come newest first, so the count spares the newest: with `keep` 2 and three games
  // that reached a battle, the third makes it 3 and goes, unless it is held. Ended and held games
  // count as well; unreadable ones are neither counted nor removed. A file that cannot be removed
  // does not stop the loop.
  for (const KeptEntry& entry : list_kept_games(folder)) {
    if (!entry.unreadable.empty()) continue;
    if (entry.text.stage > 0) {
      // Never one a window is still playing, however old.
      if (++with_progress > keep && !held_elsewhere(entry.file)) fs::remove(entry.file, ec);
    } else if (!held_elsewhere(entry.file)) {
      // A game left before its first battle (a stray key, a kill): nothing to go on with.
      fs::remove(entry.file, ec);
    }
  }
}

fs::path set_aside(const fs::path& file) {
  std::error_code ec;
  // Tries ".set-aside", then "-2" up to "-999". A name in use is passed over, because a rename can
  // replace the file that has it. An empty path means the file was not moved, which set_aside_line
  // tells the player.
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

std::string picture_differs(const std::deque<ScriptEvent>& events, const PicturesPlayed& pictures) {
  // Each name is read once, however often the events open it. An empty digest is remembered too:
  // it stands for a file that cannot be opened or read.
  std::map<std::string, std::optional<std::uint64_t>> read;
  // As the game looks: in the pack first, then among the pictures; each
  // folder opened as the pack is, so that a name reads as the game reads it.
  const auto digest_of = [&pictures](const std::string& name) -> std::optional<std::uint64_t> {
    for (const std::string* folder : {&pictures.pack, &pictures.pictures}) {
      if (folder->empty()) continue;
      platform::InputFile file;
      const int opened = platform::open_input_file(file, name, *folder);
      // Opening can succeed with a file from elsewhere than the folder given; from_pack tells the
      // two apart.
      if (opened == 0 && !file.from_pack) continue;  // not in this folder
      if (opened == platform::error_file_not_found) continue;
      // Found but not to be opened: the search ends here and does not fall through to the next
      // folder.
      if (opened != 0) return std::nullopt;
      std::uint64_t digest = digest_start;
      while (platform::refill_input_file(file)) {
        digest = digest_bytes(digest, file.buffer.get(), file.filled);
      }
      // Refilling stops both at the end of the file and at a failure, so the failure is looked at
      // afterwards; a digest of half a file must not count.
      if (file.failure != 0) return std::nullopt;
      return digest;
    }
    // No folder named: the current one, as the game has it.
    if (pictures.pictures.empty()) return file_digest(name, "", 0);
    return std::nullopt;
  };
  for (const ScriptEvent& e : events) {
    if (e.kind != EventKind::file) continue;
    auto it = read.find(e.name);
    if (it == read.end()) it = read.emplace(e.name, digest_of(e.name)).first;
    // A file event keeps its digest in `ticks`. A file missing then and now is equal on both
    // sides, so it counts as no difference.
    const std::optional<std::uint64_t> played =
        e.missing ? std::nullopt : std::optional<std::uint64_t>(e.ticks);
    if (it->second != played) return e.name;
  }
  return "";
}

std::string choice_name(const KeptChoice& choice) {
  std::string name =
      "the game of " + minute_of(choice.when) + ", stage " + std::to_string(choice.stage);
  if (choice.with && !choice.with->pack.empty()) {
    name += " (pack " + utf8(platform::path_from_utf8(choice.with->pack).filename()) + ")";
  }
  return name;
}

std::optional<KeptChoice> examine_kept_game(const KeptEntry& entry, std::size_t number,
                                            const PicturesPlayed& here,
                                            std::vector<std::string>& lines, bool& held) {
  held = false;
  const std::string name = utf8(entry.file.filename());
  if (!entry.unreadable.empty()) {
    lines.push_back("the kept game " + name + " cannot be read (" + entry.unreadable +
                    "): it is left as it is, in " + utf8(entry.file.parent_path()));
    return std::nullopt;
  }
  // Passed over without a line: an ended game, or one before its first battle, is nothing to go on
  // with.
  if (entry.text.ended || entry.text.stage == 0) return std::nullopt;
  // Asked before the text is judged, so that a game still being written is not set aside as
  // damaged.
  if (held_elsewhere(entry.file)) {
    held = true;
    lines.push_back("the game of " + minute_of(entry.when) + ", stage " +
                    std::to_string(entry.text.stage) + ", is being played in another window");
    return std::nullopt;
  }
  // Read again in full, since the entry holds the text only up to its last whole line and the size
  // test wants all of it.
  std::FILE* in = platform::open_path(entry.file, "rb");
  const std::string text = in ? read_text(in) : std::string();
  if (in) std::fclose(in);
  std::optional<std::deque<ScriptEvent>> events;
  bool calm = false;
  if (const std::string why = why_damaged(text, entry.text, events, calm); !why.empty()) {
    lines.push_back(set_aside_line(entry.file, set_aside(entry.file), why));
    return std::nullopt;
  }
  // What the caller learns lies in two fields: `with` names other pictures to play with, and a
  // `needs` that is not empty says why the game cannot go on now. With both empty it goes on with
  // this run's pictures.
  KeptChoice choice{entry.file, entry.when, entry.text.stage, number, std::nullopt, ""};
  const std::string differs = picture_differs(*events, here);
  if (differs.empty()) return choice;
  // Played with other pictures: with those, where they are still there.
  PicturesPlayed then = entry.played;
  // A recording that names no pictures folder is tried with this run's, together with the pack it
  // names.
  if (then.pictures.empty()) then.pictures = here.pictures;
  // The same pictures as this run's have just been found to differ, so they are not read a second
  // time. The folders are tested before any file in them.
  if (then != here && is_folder(then.pictures) && is_folder(then.pack) &&
      picture_differs(*events, then).empty()) {
    choice.with = then;
    return choice;
  }
  choice.with = then;
  std::string needs;
  if (!is_folder(then.pack)) {
    needs = "it was played with the pack " + then.pack + ", which is not there";
  } else if (!is_folder(then.pictures)) {
    needs = "it was played with the pictures in " + then.pictures + ", which are not there";
  } else if (!then.pack.empty()) {
    needs = "it was played with the pack " + then.pack + " as it was then (" + differs +
            " differs now)";
  } else {
    needs = "it was played with other pictures than " + then.pictures + " holds now (" + differs +
            " differs)";
    if (entry.played == PicturesPlayed{}) {
      // A file that names no folder: the player knows where its pictures are.
      choice.needs = needs + "; with them, voldram --pictures DIR (or --pack DIR) --continue " +
                     (number ? std::to_string(number) : "\"" + utf8(entry.file) + "\"") +
                     " goes on with it";
      return choice;
    }
  }
  choice.needs = needs + "; with that folder back, " + start_line(then, here, number, entry.file) +
                 " goes on with it";
  return choice;
}

KeptSurvey survey_kept_games(const fs::path& folder, const PicturesPlayed& here) {
  KeptSurvey survey;
  const std::vector<KeptEntry> entries = list_kept_games(folder);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    bool held = false;
    // The number is the place in the full list, counted from 1, with passed-over games included:
    // when the first two have ended, the third is still number 3.
    if (auto choice = examine_kept_game(entries[i], i + 1, here, survey.lines, held)) {
      survey.games.push_back(std::move(*choice));
    }
    if (held) ++survey.held;
  }
  return survey;
}

// On success the stream stays open, locked and placed at its end, and belongs to the caller. Each
// refusal closes it and says why in `refusal` and `why`.
std::optional<FoundGame> open_game_to_go_on(const fs::path& file, OpenRefusal& refusal,
                                            std::string& why) {
  refusal = OpenRefusal::none;
  why.clear();
  errno = 0;
  std::FILE* stream = platform::open_path(file, "r+b");
  if (!stream) {
    refusal = OpenRefusal::unreadable;
    why = "it cannot be opened: " + errno_text();
    return std::nullopt;
  }
  // A game another window is playing is not this one's to go on with.
  if (!platform::lock_file(stream)) {
    std::fclose(stream);
    refusal = OpenRefusal::held;
    why = "it is being played in another window";
    return std::nullopt;
  }
  // Read only under the lock, so what is judged here is not being written by another window.
  const std::string text = read_text(stream);
  const KeptText kept = read_kept_text(text);
  if (kept.ended) {
    std::fclose(stream);
    refusal = OpenRefusal::ended;
    why = "it has ended (" + kept.outcome + ")";
    return std::nullopt;
  }
  std::optional<std::deque<ScriptEvent>> events;
  bool calm = false;
  // Judged before anything is cut, so a damaged file is set aside with its whole content.
  why = why_damaged(text, kept, events, calm);
  // A torn last line goes: the game writes on from its last whole event.
  if (why.empty() &&
      (!platform::cut_file(stream, kept.whole.size()) || std::fseek(stream, 0, SEEK_END) != 0)) {
    std::fclose(stream);
    refusal = OpenRefusal::unreadable;
    why = "it cannot be written";
    return std::nullopt;
  }
  if (!why.empty()) {
    // Closed before the rename, which Windows can refuse for an open file.
    std::fclose(stream);
    refusal = OpenRefusal::damaged;
    why = set_aside_line(file, set_aside(file), why);
    return std::nullopt;
  }
  return FoundGame{file, std::move(*events), stream, calm};
}

std::optional<FoundGame> find_game_to_go_on(const fs::path& folder,
                                            std::vector<std::string>& refused) {
  for (const KeptEntry& entry : list_kept_games(folder)) {
    // What the list already knows rules out most of the work; the game is still checked anew when
    // opened.
    if (!entry.unreadable.empty() || entry.text.ended || entry.text.stage == 0) continue;
    OpenRefusal refusal = OpenRefusal::none;
    std::string why;
    // The newest game that opens wins. Only damage is reported, as that file was to be set aside;
    // a held one is passed over quietly.
    if (auto found = open_game_to_go_on(entry.file, refusal, why)) return found;
    if (refusal == OpenRefusal::damaged) refused.push_back(why);
  }
  return std::nullopt;
}

}  // namespace recording
