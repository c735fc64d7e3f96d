# cmake -DFROM=DIR [-DPACK=DIR] -DICONS=DIR -DPAGE=PAGE_DIR -DGAME_SOURCE=src/game -DTO=SITE
#   -P copy_pictures.cmake:
# writes the page's scripts, in the order they run, as one SITE/voldram-page.js
# (one request, and the page's parser pauses once), and
# copies the GIF pictures into SITE/pictures, the pack's pictures into
# SITE/pack with the list pictures.txt (empty without a pack) and the app's
# icons into SITE, and writes SITE/index.html with the pictures' names, the
# app's manifest and the service worker with the list of the site's files,
# all under the build's name: a digest of every file the site serves.
if(NOT FROM OR NOT EXISTS ${FROM})
  message(FATAL_ERROR "no picture folder '${FROM}': set VOLDRAM_WEB_PICTURES")
endif()
if(NOT ICONS OR NOT EXISTS ${ICONS}/icon-192.png)
  message(FATAL_ERROR "no web icons in '${ICONS}': set VOLDRAM_WEB_ICONS")
endif()
file(GLOB pictures RELATIVE ${FROM} ${FROM}/*.gif)
list(SORT pictures)
if(NOT pictures)
  message(FATAL_ERROR "no GIF pictures in ${FROM}")
endif()
file(REMOVE_RECURSE ${TO}/pictures)
file(MAKE_DIRECTORY ${TO}/pictures)
set(icons icon-192.png icon-512.png icon-maskable-512.png)
foreach(i ${icons})
  file(COPY ${ICONS}/${i} DESTINATION ${TO})
endforeach()
configure_file(${PAGE}/manifest.webmanifest ${TO}/manifest.webmanifest COPYONLY)

# voldram-end.js first: the page's script shows the end through it.
set(page_scripts voldram-end.js voldram-page.js voldram-pack.js voldram-gamepad.js
    voldram-recording.js voldram-keep.js voldram-flashing.js voldram-touch.js voldram-offline.js)
# All of it runs as the page starts: the first line asks Chromium to compile
# it whole, beside the loading, not each function at its first call. The
# comments and the indents stay at home: on a slow link each kilobyte is
# about 5 ms more before the first frame. (No script of the page has a
# string that runs over lines.)
set(script "//# allFunctionsCalledOnLoad\n")
foreach(s ${page_scripts})
  file(READ ${PAGE}/${s} part)
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" part "\n${part}")
  string(REGEX REPLACE "\n[ \t]+" "\n" part "${part}")
  string(APPEND script "${part}\n")
endforeach()
file(WRITE ${TO}/voldram-page.js.new "${script}")
file(RENAME ${TO}/voldram-page.js.new ${TO}/voldram-page.js)
foreach(s ${page_scripts})
  if(NOT s STREQUAL voldram-page.js)
    file(REMOVE ${TO}/${s})
  endif()
endforeach()

# Asked for under the build's name, and the rest as they are.
set(named voldram.js voldram.wasm voldram-page.js)
set(plain index.html manifest.webmanifest ${icons})
set(names "")
foreach(p ${pictures})
  file(COPY ${FROM}/${p} DESTINATION ${TO}/pictures)
  if(names)
    string(APPEND names ", ")
  endif()
  string(APPEND names "'${p}'")
  list(APPEND named pictures/${p})
endforeach()

file(REMOVE_RECURSE ${TO}/pack)
file(MAKE_DIRECTORY ${TO}/pack)
set(list "# The site's picture pack: one GIF of this folder a line, shown in place\n"
         "# of the game's own picture of that name.\n")
if(PACK)
  # Its name, which each game kept on the page remembers.
  get_filename_component(pack_name ${PACK} NAME)
  list(APPEND list "# pack ${pack_name}\n")
  file(GLOB pack RELATIVE ${PACK} ${PACK}/*.gif)
  list(SORT pack)
  foreach(p ${pack})
    file(COPY ${PACK}/${p} DESTINATION ${TO}/pack)
    list(APPEND list "${p}\n")
    list(APPEND named pack/${p})
  endforeach()
endif()
string(CONCAT list ${list})
file(WRITE ${TO}/pack/pictures.txt "${list}")
list(APPEND named pack/pictures.txt)

set(digests "")
foreach(f ${named} manifest.webmanifest ${icons})
  file(SHA256 ${TO}/${f} d)
  string(APPEND digests "${f} ${d}\n")
endforeach()
foreach(f index.html service-worker.js)
  file(SHA256 ${PAGE}/${f} d)
  string(APPEND digests "${f} ${d}\n")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 build)

set(files "")
foreach(f ${named})
  string(APPEND files "\n  '${f}?v=${build}',")
endforeach()
foreach(f ${plain})
  string(APPEND files "\n  '${f}',")
endforeach()
string(APPEND files "\n")

# The picture the game shows first, as the game names it.
file(STRINGS ${GAME_SOURCE}/campaign.h title REGEX "title_picture = \"")
string(REGEX REPLACE ".*title_picture = \"([^\"]+)\".*" "\\1" title "${title}")
list(FIND pictures "${title}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the title's picture '${title}' is not among the pictures of ${FROM}")
endif()

file(READ ${PAGE}/index.html page)
string(REPLACE "@TITLE@" "${title}" page "${page}")
string(REPLACE "/* @PICTURES@ */" "${names}" page "${page}")
string(REPLACE "@BUILD@" "${build}" page "${page}")
file(SIZE ${TO}/voldram.wasm game_bytes)
string(REPLACE "@GAME_BYTES@" "${game_bytes}" page "${page}")
file(WRITE ${TO}/index.html "${page}")
file(READ ${PAGE}/service-worker.js worker)
string(REPLACE "@FILES@" "${files}" worker "${worker}")
string(REPLACE "@BUILD@" "${build}" worker "${worker}")
file(WRITE ${TO}/service-worker.js "${worker}")
