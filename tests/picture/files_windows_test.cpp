// The file access's Windows answers: a file that another program holds.

#include <gtest/gtest.h>
#include <windows.h>

#include "gif_bytes.h"
#include "platform/files.h"
#include "platform/program_end.h"

using FilesOnWindows = gif_bytes::PictureFolder;

TEST_F(FilesOnWindows, FileHeldByAnotherProgramIsPermissionDenied) {
  gif_bytes::write_file("held.gif", gif_bytes::Bytes{'G', 'I', 'F'});
  // The share mode of 0 refuses any second open of the file, even from this same process, so one
  // test program can play both parts.
  const HANDLE held = CreateFileW(L"held.gif", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  platform::InputFile file;
  EXPECT_EQ(platform::open_input_file(file, "held.gif"), platform::error_permission_denied);
  // The handle has to be closed here, or the next open would still be refused.
  CloseHandle(held);
  EXPECT_EQ(platform::open_input_file(file, "held.gif"), 0);
  EXPECT_EQ(platform::read_file_byte(file), 'G');
}

TEST_F(FilesOnWindows, DeviceNamesAreNotFiles) {
  platform::InputFile file;
  // Windows compares device names without regard to case, so both spellings mean the null device.
  for (const char* name : {"nul", "NUL"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::open_input_file(file, name), platform::error_path_file_access);
  }
}
