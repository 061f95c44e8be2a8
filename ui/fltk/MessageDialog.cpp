/*
 * Builds and runs a modal FLTK message box. It sizes the window from the measured text and the
 * button row, places a message box and one or two buttons, then spins Fl::wait until the window is
 * hidden. The button callbacks and the window's close callback share one DialogState on the stack:
 * each writes the answer into it and hides the window, and that ends the loop. Each button carries
 * a ButtonChoice that points at that state and holds the answer the button stands for.
 */
#include "ui/fltk/MessageDialog.h"

#include "ui/fltk/DialogPlacement.h"
#include "ui/fltk/FltkWidgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace pf::ui::fltk {

namespace {

// Pixel sizes of the layout; the margin lies above the text, between the text and the buttons,
// below the buttons and at both sides.
constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 10;

// Shared by every callback of one dialog; answer starts equal to cancelAnswer, so a window hidden
// without any button press still yields the cancel answer.
struct DialogState {
    MessageAnswer answer = MessageAnswer::Ok;
    MessageAnswer cancelAnswer = MessageAnswer::Ok;
    Fl_Window* window = nullptr;
};

struct ButtonChoice {
    DialogState* state;
    MessageAnswer answer;
};

// Hiding the window is what ends runMessageDialog's wait loop, so the answer must be stored first.
void onButton(Fl_Widget*, void* data)
{
    auto* choice = static_cast<ButtonChoice*>(data);
    choice->state->answer = choice->answer;
    choice->state->window->hide();
}

// The window's callback, run for the close box and for Escape; it gives the same answer as
// declining.
void onClose(Fl_Widget*, void* data)
{
    auto* state = static_cast<DialogState*>(data);
    state->answer = state->cancelAnswer;
    state->window->hide();
}

// A button of the dialog in the group being built; a return button when
// Enter is to take it.
Fl_Button* makeButton(bool takesEnter, int x, int y, const char* label, Fl_Font font,
                      Fl_Fontsize size, ButtonChoice* choice)
{
    // FLTK's return button also answers to the Enter key, which is what lets the default button
    // take Enter.
    Fl_Button* button = takesEnter ? new Fl_Return_Button(x, y, kButtonWidth, kButtonHeight)
                                   : new Fl_Button(x, y, kButtonWidth, kButtonHeight);
    button->copy_label(label);
    button->labelfont(font);
    button->labelsize(size);
    button->callback(onButton, choice);
    return button;
}

} // namespace

MessageAnswer runMessageDialog(Fl_Window* owner, const std::string& title, const std::string& text,
                               MessageButtons buttons, Fl_Font font, Fl_Fontsize size)
{
    // YesNoDefaultNo is also a yes/no box; any other kind gets a single OK button.
    const bool defaultNo = buttons == MessageButtons::YesNoDefaultNo;
    const bool yesNo = buttons == MessageButtons::YesNo || defaultNo;
    const int buttonCount = yesNo ? 2 : 1;

    fl_font(font, size);
    int textWidth = 0;
    int textHeight = 0;
    fl_measure(text.c_str(), textWidth, textHeight, 0);
    const int buttonsWidth = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;
    // Example: text 300 wide with two buttons gives max(300, 170) + 32 = 332; the result is held
    // between 200 and 800.
    const int width = std::clamp(std::max(textWidth, buttonsWidth) + 2 * kMargin, 200, 800);
    // The text area is at least one font size high, so an empty text still leaves one line; with
    // textHeight 40 the height is 16+40+16+24+16 = 112.
    const int height = kMargin + std::max(textHeight, size) + kMargin + kButtonHeight + kMargin;

    // Detaches from any group still open, so the window is not added to another window as a child.
    Fl_Group::current(nullptr);
    Fl_Double_Window window(width, height);
    window.copy_label(title.c_str());
    DialogState state;
    state.window = &window;
    // On a yes/no box Escape and the close box answer No; on an OK box they answer OK.
    state.cancelAnswer = yesNo ? MessageAnswer::No : MessageAnswer::Ok;
    state.answer = state.cancelAnswer;

    // The message gets what is left above the button row; with height 112 that is 112 - 48 - 24 =
    // 40.
    Fl_Box message(kMargin, kMargin, width - 2 * kMargin, height - 3 * kMargin - kButtonHeight);
    message.labeltype(kPlainLabel);
    message.labelfont(font);
    message.labelsize(size);
    message.align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
    message.copy_label(text.c_str());

    const int buttonsY = height - kMargin - kButtonHeight;
    // Centres the row; for an OK box buttonsWidth covers one button, so the lone OK sits in the
    // middle.
    int buttonX = (width - buttonsWidth) / 2;
    // "Ja" left, "Nein" right in both kinds; the one Enter takes is a
    // return button and has the focus. With "Nein" as that one, "Ja" needs
    // a click or its key "j" (the underlined letter). The window owns and
    // deletes the buttons.
    ButtonChoice first{&state, yesNo ? MessageAnswer::Yes : MessageAnswer::Ok};
    Fl_Button* firstButton =
        makeButton(!defaultNo, buttonX, buttonsY, yesNo ? "&Ja" : "OK", font, size, &first);
    buttonX += kButtonWidth + kButtonGap;
    // Both ButtonChoice objects must outlive the wait loop, since the buttons' callbacks hold
    // pointers to them.
    ButtonChoice second{&state, MessageAnswer::No};
    Fl_Button* secondButton =
        makeButton(defaultNo, buttonX, buttonsY, "&Nein", font, size, &second);
    // The "Nein" button is still built for an OK box but hidden, so that box shows only OK.
    if (!yesNo)
        secondButton->hide();
    window.end();
    window.callback(onClose, &state);
    window.set_modal();
    window.size_range(width, height, width, height);

    centreWindow(window, owner);
    window.show();
    (defaultNo ? secondButton : firstButton)->take_focus();
    // Runs FLTK's event loop here until a callback hides the window, which makes the call block.
    while (window.shown())
        Fl::wait();
    return state.answer;
}

} // namespace pf::ui::fltk
