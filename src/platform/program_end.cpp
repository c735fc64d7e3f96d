#include "platform/program_end.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/machine.h"
#include "platform/timing.h"

namespace platform {

namespace {

struct ErrorText {
  int code;
  std::string_view message;
};

constexpr std::array error_texts{
    ErrorText{error_illegal_function_call, "Illegal function call"},
    ErrorText{error_overflow, "Overflow"},
    ErrorText{error_out_of_memory, "Out of memory"},
    ErrorText{error_type_mismatch, "Type mismatch"},
    ErrorText{error_file_not_found, "File not found"},
    ErrorText{error_device_io, "Device I/O error"},
    ErrorText{error_bad_file_name, "Bad file name"},
    ErrorText{error_device_unavailable, "Device unavailable"},
    ErrorText{error_permission_denied, "Permission denied"},
    ErrorText{error_disk_not_ready, "Disk not ready"},
    ErrorText{error_disk_media, "Disk-media error"},
    ErrorText{error_path_file_access, "Path/File access error"},
    ErrorText{error_path_not_found, "Path not found"},
};

// The code segment the report names; the offset names the operation.
constexpr std::uint16_t module_segment = 0x1A7C;

// The report's pause before its last key, where the original counted to
// 200 × 1000 in a busy loop.
constexpr auto report_pause = std::chrono::milliseconds(300);

}  // namespace

std::string_view error_message(int code) {
  for (const ErrorText& e : error_texts) {
    if (e.code == code) return e.message;
  }
  return "Unprintable error";
}

void end_program(Machine& m, int status) {
  restore_display_mode(m);
  m.host.exit_process(status);
  std::abort();  // a host's exit never returns
}

void fatal_error(Machine& m, int code, FaultSite site, std::string_view file) {
  m.host.trace("fatal_error " + std::to_string(code));
  std::string report = file.empty() ? std::string() : std::string(file) + ": ";
  report += std::string(error_message(code)) + " (error " + std::to_string(code) + ")";
  m.host.report(report);
  new_line(m);
  std::array<char, 16> address{};
  std::snprintf(address.data(), address.size(), "%04X:%04X", module_segment,
                static_cast<unsigned>(site));
  std::string line(error_message(code));
  line += " in module VOLDRAM  at address ";
  line += address.data();
  print_string(m, line);
  new_line(m);
  new_line(m);
  print_string(m, "Hit any key to return to system");
  // Deviation: the program that ends with the report exits with a failure
  // status, not 0, so that whoever started it can tell it failed.
  end_after_key(m, failure_status);
}

void end_after_key(Machine& m, int status) {
  m.ending = true;
  m.host.pause(report_pause);
  discard_keys(m.keyboard);
  wait_for_key(m, 0);
  new_line(m);
  end_program(m, status);
}

}  // namespace platform
