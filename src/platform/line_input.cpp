#include "platform/line_input.h"

#include <array>
#include <string>

#include "platform/machine.h"
#include "platform/number_reader.h"
#include "platform/program_end.h"

namespace platform {

namespace {

enum class EditAction : std::uint8_t {
  type_char,    // entered at the cursor
  accept,       // the line is done
  delete_back,  // the character before the cursor; at the start the one under it
  delete_here,  // the character under the cursor
  cursor_left,
  cursor_right,  // at the end of the line a blank is typed
  to_start,
  to_end,
  word_back,
  word_on,
  erase_to_end,
  erase_line,
  tab_to_stop,  // blanks up to the next multiple of 8
  toggle_insert,
  insert_off,  // nothing else
  break_input,
  nothing,
  refuse,  // a beep
};

struct Binding {
  Key key;
  EditAction action;
};

constexpr Key ctrl(char letter) { return char_key(static_cast<std::uint8_t>(letter - 'A' + 1)); }

// The editing keys, each row with the control character that acts the same.
// Other characters, control characters included, are entered; other keys
// without a character do nothing.
constexpr auto make_bindings() {
  using enum EditAction;
  using enum SpecialKey;
  constexpr auto sp = [](SpecialKey s) { return special_key(s); };
  // clang-format off
  return std::to_array<Binding>({
      {char_key(13), accept},                                           // Enter, Ctrl+M
      {char_key(8), delete_back},                                       // Backspace, Ctrl+H
      {sp(del), delete_here},                                           // Del
      {sp(left), cursor_left},        {char_key(29), cursor_left},      // Left, Ctrl+]
      {sp(right), cursor_right},      {char_key(28), cursor_right},     // Right, Ctrl+backslash
      {sp(home), to_start},           {ctrl('K'), to_start},            // Home, Ctrl+K
      {sp(end), to_end},              {ctrl('N'), to_end},              // End, Ctrl+N
      {sp(ctrl_left), word_back},     {ctrl('B'), word_back},           // Ctrl+Left, Ctrl+B
      {sp(ctrl_right), word_on},      {ctrl('F'), word_on},             // Ctrl+Right, Ctrl+F
      {sp(ctrl_end), erase_to_end},   {ctrl('E'), erase_to_end},        // Ctrl+End, Ctrl+E
      {char_key(27), erase_line},     {ctrl('U'), erase_line},          // Esc, Ctrl+U
      {char_key(9), tab_to_stop},                                       // Tab, Ctrl+I
      {sp(insert), toggle_insert},    {ctrl('R'), toggle_insert},       // Ins, Ctrl+R
      {char_key(10), insert_off},                                       // Ctrl+Enter, Ctrl+J
      {ctrl('C'), break_input},       {sp(ctrl_break), break_input},    // Ctrl+C, Ctrl+Break
      {sp(function), nothing},                                          // F1 to F12
      // Ctrl+T would switch a row of function-key labels; the game has none
      // and never shows the row.
      {ctrl('T'), nothing},
      // A beep, and the line is unchanged.
      {sp(up), refuse},               {sp(down), refuse},
      {sp(page_up), refuse},          {sp(page_down), refuse},
      {sp(ctrl_home), refuse},        {sp(ctrl_page_down), refuse},
      {sp(shift_tab), refuse},        {sp(ctrl_2), refuse},
      {ctrl('G'), refuse},            {ctrl('L'), refuse},
      {char_key(30), refuse},         {char_key(31), refuse},
      {sp(alt_char), refuse},         {sp(modified_function), refuse},
  });
  // clang-format on
}

constexpr auto key_bindings = make_bindings();

EditAction edit_action(const Key& key) {
  for (const Binding& b : key_bindings) {
    if (b.key.character == key.character && b.key.special == key.special) return b.action;
  }
  return key.special == SpecialKey::none ? EditAction::type_char : EditAction::nothing;
}

// The moves and the line-wide deletes switch insert mode off before they act.
constexpr bool ends_insert_mode(EditAction a) {
  using enum EditAction;
  return a == accept || a == cursor_left || a == cursor_right || a == to_start || a == to_end ||
         a == word_back || a == word_on || a == erase_to_end || a == erase_line || a == insert_off;
}

bool is_word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void paint(Machine& m, char c) { put_char(m, static_cast<std::uint8_t>(c)); }

// The editing cursor never rests in column 41: the cell of `index` is
// painted at column 1 of the next row, and the cursor stays on it.
void settle(Machine& m, const LineEditor& e) {
  if (m.console.column <= text_columns) return;
  paint(m, e.index < e.text.size() ? e.text[e.index] : ' ');
  cursor_back(m);
}

void back_cells(Machine& m, std::size_t count) {
  for (; count > 0; --count) cursor_back(m);
}

// Paints the text from `from` (where the console cursor stands) to its end
// and `blanks` blanks after it; the number of cells painted.
std::size_t paint_from(Machine& m, const LineEditor& e, std::size_t from, std::size_t blanks) {
  for (std::size_t i = from; i < e.text.size(); ++i) paint(m, e.text[i]);
  for (std::size_t i = 0; i < blanks; ++i) put_char(m, ' ');
  return e.text.size() - from + blanks;
}

// Forward by painting the characters passed over, back cell by cell.
void move_to(Machine& m, LineEditor& e, std::size_t target) {
  if (target < e.index) {
    back_cells(m, e.index - target);
  } else {
    for (std::size_t i = e.index; i < target; ++i) paint(m, e.text[i]);
  }
  e.index = target;
  settle(m, e);
}

void type_char(Machine& m, LineEditor& e, std::uint8_t c) {
  const bool lengthens = e.index == e.text.size() || e.insert_mode;
  if (lengthens && e.text.size() >= max_line_length) {
    beep(m);
    return;
  }
  const auto ch = static_cast<char>(c);
  if (e.insert_mode && e.index < e.text.size()) {
    e.text.insert(e.index, 1, ch);
    back_cells(m, paint_from(m, e, e.index, 0) - 1);
  } else {
    if (e.index < e.text.size()) {
      e.text[e.index] = ch;
    } else {
      e.text.push_back(ch);
    }
    put_char(m, c);
  }
  ++e.index;
  settle(m, e);
}

void delete_here(Machine& m, LineEditor& e) {
  if (e.index >= e.text.size()) return;
  e.text.erase(e.index, 1);
  back_cells(m, paint_from(m, e, e.index, 1));
}

void erase_to_end(Machine& m, LineEditor& e) {
  const std::size_t gone = e.text.size() - e.index;
  e.text.resize(e.index);
  back_cells(m, paint_from(m, e, e.index, gone));
}

Key next_key(Machine& m) {
  for (;;) {
    // The count is read before the pop, so a press between the two still
    // ends the wait.
    const std::uint32_t seen = press_count(m.keyboard);
    if (const auto key = pop_key(m.keyboard)) return *key;
    m.host.wait_event(seen, std::nullopt);
  }
}

}  // namespace

void begin_line(Machine& m, LineEditor& editor) {
  editor = LineEditor{};
  settle(m, editor);
}

KeyOutcome apply_key(Machine& m, LineEditor& e, const Key& key) {
  const EditAction action = edit_action(key);
  if (ends_insert_mode(action)) e.insert_mode = false;
  switch (action) {
    case EditAction::type_char: type_char(m, e, key.character); break;
    case EditAction::accept: new_line(m); return KeyOutcome::accepted;
    case EditAction::delete_back:
      if (e.index > 0) move_to(m, e, e.index - 1);
      delete_here(m, e);
      break;
    case EditAction::delete_here: delete_here(m, e); break;
    case EditAction::cursor_left:
      if (e.index > 0) move_to(m, e, e.index - 1);
      break;
    case EditAction::cursor_right:
      if (e.index < e.text.size()) {
        move_to(m, e, e.index + 1);
      } else {
        type_char(m, e, ' ');
      }
      break;
    case EditAction::to_start: move_to(m, e, 0); break;
    case EditAction::to_end: move_to(m, e, e.text.size()); break;
    case EditAction::word_back: {
      std::size_t i = e.index;
      while (i > 0 && !is_word_char(e.text[i - 1])) --i;
      while (i > 0 && is_word_char(e.text[i - 1])) --i;
      move_to(m, e, i);
      break;
    }
    case EditAction::word_on: {
      std::size_t i = e.index;
      while (i < e.text.size() && is_word_char(e.text[i])) ++i;
      while (i < e.text.size() && !is_word_char(e.text[i])) ++i;
      move_to(m, e, i);
      break;
    }
    case EditAction::erase_to_end: erase_to_end(m, e); break;
    case EditAction::erase_line:
      move_to(m, e, 0);
      erase_to_end(m, e);
      break;
    case EditAction::tab_to_stop:
      for (std::size_t n = 8 - e.index % 8; n > 0; --n) type_char(m, e, ' ');
      break;
    case EditAction::toggle_insert: e.insert_mode = !e.insert_mode; break;
    case EditAction::break_input: return KeyOutcome::broke;
    case EditAction::refuse: beep(m); break;
    case EditAction::insert_off:
    case EditAction::nothing: break;
  }
  return KeyOutcome::editing;
}

void break_line(Machine& m, LineEditor& editor) {
  m.host.trace("# break");
  move_to(m, editor, editor.text.size());
  discard_keys(m.keyboard);
  // Character by character, so that it stands right after the typed text.
  for (const char c : std::string_view("*Break*")) paint(m, c);
  new_line(m);
  print_string(m, "Hit any key to return to system");
  end_after_key(m, 0);
}

std::int16_t read_integer_line(Machine& m) {
  for (;;) {
    LineEditor editor;
    begin_line(m, editor);
    KeyOutcome outcome = KeyOutcome::editing;
    while (outcome == KeyOutcome::editing) {
      show_input_cursor(m, editor.insert_mode ? CursorShape::insert : CursorShape::normal);
      const Key key = next_key(m);
      hide_input_cursor(m);
      outcome = apply_key(m, editor, key);
    }
    if (outcome == KeyOutcome::broke) break_line(m, editor);

    const NumberReading reading = read_number(editor.text);
    if (reading.status == NumberStatus::value) return reading.value;
    new_line(m);
    switch (reading.status) {
      case NumberStatus::overflow:
        m.host.trace("# redo_from_start 6");
        print_line(m, error_message(error_overflow));
        break;
      case NumberStatus::type_mismatch:
        m.host.trace("# redo_from_start 13");
        print_line(m, error_message(error_type_mismatch));
        break;
      default: m.host.trace("# redo_from_start"); break;
    }
    print_line(m, "Redo from start");
  }
}

void beep(Machine& m) { m.host.beep(); }

}  // namespace platform
