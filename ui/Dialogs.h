#pragma once
// The vocabulary of the window's modal dialogs.

#include <string>
#include <vector>

namespace pf::ui {

// YesNo takes "Ja" on Enter. YesNoDefaultNo is for questions whose "Ja"
// gives up a protection (trust a server, send unencrypted): Enter, Escape and
// the close box all answer "Nein", and only a deliberate choice of "Ja" (a
// click, its key "j") says yes.
enum class MessageButtons { Ok, YesNo, YesNoDefaultNo };
enum class MessageAnswer { Ok, Yes, No };

// One filter of a file chooser: a label shown to the user and the name
// patterns it lists ("*.jpg"). Patterns match without regard to case.
struct FileFilter {
    std::string label;
    std::vector<std::string> patterns;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

} // namespace pf::ui
