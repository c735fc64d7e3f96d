#pragma once
// The two ends of the program: the normal end and the fatal error report.

#include <cstdint>
#include <string_view>

namespace platform {

struct Machine;

inline constexpr int error_illegal_function_call = 5;
inline constexpr int error_overflow = 6;
inline constexpr int error_out_of_memory = 7;
inline constexpr int error_type_mismatch = 13;
inline constexpr int error_file_not_found = 53;
inline constexpr int error_device_io = 57;
inline constexpr int error_bad_file_name = 64;
inline constexpr int error_device_unavailable = 68;
inline constexpr int error_permission_denied = 70;
inline constexpr int error_disk_not_ready = 71;
inline constexpr int error_disk_media = 72;
inline constexpr int error_path_file_access = 75;
inline constexpr int error_path_not_found = 76;

// The message of an error code; "Unprintable error" for a code without one.
std::string_view error_message(int code);

// The failing operation, shown as the offset of the report's code location.
enum class FaultSite : std::uint16_t {
  locate = 0x0114,
  graphics_mode = 0x0232,
  circle = 0x0E5A,
  picture_open = 0x1B06,
  picture_tables = 0x1B4C,
  picture_data = 0x1D90,
  unknown = 0xFFFF,
};

// The exit status of a program ended by the fatal error report.
inline constexpr int failure_status = 1;

// Closes the display and ends the process with this exit status; shows nothing.
[[noreturn]] void end_program(Machine& m, int status = 0);

// The report at the text cursor: the message, " in module VOLDRAM  at
// address SSSS:OOOO", a blank line and "Hit any key to return to system";
// then one key ends the program with failure_status. The host's report
// line names `file`, the file the failing operation was reading, if any.
[[noreturn]] void fatal_error(Machine& m, int code, FaultSite site = FaultSite::unknown,
                              std::string_view file = {});

// The last steps of the report, shared with the break of the line input: a
// short pause, queued keys discarded, one more key, a new line, the end
// with this exit status.
[[noreturn]] void end_after_key(Machine& m, int status);

}  // namespace platform
