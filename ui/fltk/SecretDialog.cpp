/*
 * Runs a modal FLTK prompt with a text, one input field and OK and "Abbrechen" buttons, waiting in
 * Fl::wait until a callback hides the window. The callbacks share a SecretState on the stack. OK
 * copies the field's text into answer; cancel and the window's close callback clear it. The caller
 * gets the typed text, or nothing when the prompt was declined.
 */
#include "ui/fltk/SecretDialog.h"

#include "ui/fltk/DialogPlacement.h"
#include "ui/fltk/FltkWidgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace pf::ui::fltk {

namespace {

constexpr int kMargin = 16;
constexpr int kFieldHeight = 24;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 10;

// answer stays empty unless OK is pressed; field lets onOk read the typed text.
struct SecretState {
    Fl_Window* window = nullptr;
    Fl_Input* field = nullptr;
    std::optional<std::string> answer;
};

// Copies the text before hiding the window, because the field's own buffer is emptied once the
// loop ends.
void onOk(Fl_Widget*, void* data)
{
    auto* state = static_cast<SecretState*>(data);
    state->answer = std::string(state->field->value());
    state->window->hide();
}

// Also the window's callback, so the close box and Escape end the same way as "Abbrechen".
void onCancel(Fl_Widget*, void* data)
{
    auto* state = static_cast<SecretState*>(data);
    state->answer.reset();
    state->window->hide();
}

} // namespace

std::optional<std::string> runSecretDialog(Fl_Window* owner, const std::string& title,
                                           const std::string& text, Typing typing, Fl_Font font,
                                           Fl_Fontsize size)
{
    fl_font(font, size);
    int textWidth = 0;
    int textHeight = 0;
    fl_measure(text.c_str(), textWidth, textHeight, 0);
    // The window is at least 320 wide so the field has room even for a short text, and at most
    // 800.
    const int width = std::clamp(textWidth + 2 * kMargin, 320, 800);
    // At least one font size high, so an empty text still leaves a line above the field.
    const int textBox = std::max(textHeight, static_cast<int>(size));
    // Example: with textBox 20 the height is 16+20+16+24+16+24+16 = 132.
    const int height =
        kMargin + textBox + kMargin + kFieldHeight + kMargin + kButtonHeight + kMargin;

    Fl_Group::current(nullptr);
    Fl_Double_Window window(width, height);
    window.copy_label(title.c_str());
    SecretState state;
    state.window = &window;

    Fl_Box message(kMargin, kMargin, width - 2 * kMargin, textBox);
    message.labeltype(kPlainLabel);
    message.labelfont(font);
    message.labelsize(size);
    message.align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
    message.copy_label(text.c_str());

    Fl_Input field(kMargin, kMargin + textBox + kMargin, width - 2 * kMargin, kFieldHeight);
    // Masked typing uses FLTK's secret input, which hides the characters as they are typed.
    field.type(typing == Typing::Masked ? FL_SECRET_INPUT : FL_NORMAL_INPUT);
    field.textfont(font);
    field.textsize(size);
    state.field = &field;

    const int buttonsY = height - kMargin - kButtonHeight;
    const int buttonsWidth = 2 * kButtonWidth + kButtonGap;
    // Centres the pair: two buttons of 90 with a gap of 10 take 190 pixels.
    const int buttonX = (width - buttonsWidth) / 2;
    Fl_Return_Button ok(buttonX, buttonsY, kButtonWidth, kButtonHeight, "OK");
    ok.labelfont(font);
    ok.labelsize(size);
    ok.callback(onOk, &state);
    Fl_Button cancel(buttonX + kButtonWidth + kButtonGap, buttonsY, kButtonWidth, kButtonHeight,
                     "Abbrechen");
    cancel.labelfont(font);
    cancel.labelsize(size);
    cancel.callback(onCancel, &state);
    window.end();
    window.callback(onCancel, &state); // the close box and Escape
    window.set_modal();
    window.size_range(width, height, width, height);

    centreWindow(window, owner);
    window.show();
    // Focus goes to the field, so typing starts there without a click.
    field.take_focus();
    while (window.shown())
        Fl::wait();
    // The typed secret does not stay in the field's memory longer than needed.
    field.value("");
    return state.answer;
}

} // namespace pf::ui::fltk
