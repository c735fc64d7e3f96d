#pragma once
// Where the window program finds its pictures: the folder it makes current
// before the game starts, which reads every picture from there.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::sdl {

// Paths to and from the UTF-8 of SDL, the command line and standard error.
// Windows would take a plain string in its legacy code page instead, where
// a folder named in another script has no spelling.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string utf8_of(const std::filesystem::path& path);

// The picture that marks a folder as the pictures' own.
inline constexpr const char* marker_picture = "intro1.gif";

struct PictureFolderChoice {
  std::filesystem::path folder;               // the folder to make current
  bool found = false;                         // it holds the marker picture
  std::vector<std::filesystem::path> looked;  // every folder looked at, in order
};

// True when `folder` holds the marker picture, in any letter case (pictures
// copied from old disks are often upper case).
bool holds_pictures(const std::filesystem::path& folder);

// The folder, in this order: `given` (--pictures) whatever it holds; else the
// first of the current directory, `pictures` beside the executable and the
// installed folder (`installed`, relative to the executable's folder; none
// when empty) that holds the marker; else the current directory. `executable_dir` may be
// empty when it is not known.
PictureFolderChoice choose_picture_folder(const std::string& given,
                                          const std::filesystem::path& current,
                                          const std::filesystem::path& executable_dir,
                                          const std::filesystem::path& installed);

// The line for standard error when no folder held the pictures.
std::string looked_line(const PictureFolderChoice& choice);

}  // namespace hosts::sdl
