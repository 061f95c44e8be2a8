#pragma once
// The modal question for a secret (a password) of FltkWindow. Private to
// ui/fltk/.

#include <FL/Enumerations.H>

#include <optional>
#include <string>

class Fl_Window;

namespace pf::ui::fltk {

enum class Typing { Masked, Shown };

// Shows text (lines broken by "\n") under title above a field whose typing
// is masked (or shown), with "OK" and "Abbrechen", centred over owner, and
// waits. Enter takes OK; Escape, "Abbrechen" and the close box give nothing.
std::optional<std::string> runSecretDialog(Fl_Window* owner, const std::string& title,
                                           const std::string& text, Typing typing, Fl_Font font,
                                           Fl_Fontsize size);

} // namespace pf::ui::fltk
