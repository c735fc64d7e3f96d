#include "hosts/sdl/picture_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

using namespace hosts::sdl;
namespace fs = std::filesystem;

namespace {

// A scratch tree: here/, exe/ (the executable's folder) and its neighbours.
struct Tree {
  Tree() {
    std::string name = (fs::temp_directory_path() / "voldram-folders-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp");
    root = name;
    for (const char* d : {"here", "exe/pictures", "share/voldram/pictures", "given"})
      fs::create_directories(root / d);
  }
  ~Tree() { fs::remove_all(root); }
  void picture(const char* folder, const char* name = "intro1.gif") const {
    std::ofstream(root / folder / name) << "GIF89a";
  }
  PictureFolderChoice choose(const std::string& given = "") const {
    return choose_picture_folder(given, root / "here", root / "exe", "../share/voldram/pictures");
  }
  fs::path root;
};

}  // namespace

TEST(PictureFolder, FirstFolderHoldingTheTitleWins) {
  const struct {
    std::vector<const char*> holding;
    const char* chosen;
  } cases[] = {
      {{"here", "exe/pictures", "share/voldram/pictures"}, "here"},
      {{"exe/pictures", "share/voldram/pictures"}, "exe/pictures"},
      {{"share/voldram/pictures"}, "share/voldram/pictures"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    Tree t;
    for (const char* folder : c.holding) t.picture(folder);
    const PictureFolderChoice choice = t.choose();
    EXPECT_TRUE(choice.found);
    EXPECT_EQ(choice.folder, t.root / c.chosen);
  }
}

TEST(PictureFolder, GivenFolderIsTakenWhateverItHolds) {
  Tree t;
  t.picture("here");
  const PictureFolderChoice choice = t.choose((t.root / "given").string());
  EXPECT_EQ(choice.folder, t.root / "given");
  EXPECT_FALSE(choice.found);
  EXPECT_EQ(looked_line(choice),
            "no pictures: intro1.gif is in none of " + (t.root / "given").string());
}

TEST(PictureFolder, NoneHoldingItStaysHereAndSaysWhereItLooked) {
  Tree t;
  t.picture("exe/pictures", "intro2.gif");                   // not the title
  fs::create_directory(t.root / "exe/pictures/intro1.gif");  // a folder of that name is no picture
  const PictureFolderChoice choice = t.choose();
  EXPECT_FALSE(choice.found);
  EXPECT_EQ(choice.folder, t.root / "here");
  EXPECT_EQ(looked_line(choice), "no pictures: intro1.gif is in none of " +
                                     (t.root / "here").string() + ", " +
                                     (t.root / "exe/pictures").string() + ", " +
                                     (t.root / "share/voldram/pictures").string());
  // An executable's folder not known: only here.
  EXPECT_EQ(choose_picture_folder("", t.root / "here", "", "../share").looked.size(), 1u);
  // No installed copy (the unpacked zip): here and beside the executable.
  EXPECT_EQ(choose_picture_folder("", t.root / "here", t.root / "exe", "").looked,
            (std::vector<fs::path>{t.root / "here", t.root / "exe/pictures"}));
}

TEST(PictureFolder, TitleInAnyLetterCaseCounts) {
  Tree t;
  t.picture("exe/pictures", "INTRO1.GIF");
  EXPECT_TRUE(holds_pictures(t.root / "exe/pictures"));
  EXPECT_EQ(t.choose().folder, t.root / "exe/pictures");
}
