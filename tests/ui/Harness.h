#pragma once
// One way to drive either backend as a user would, so one conformance suite
// runs against both: ScriptedWindow takes queued actions, FltkWindow real
// mouse and keyboard input through xdotool on a private Xvfb.

#include "ui/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pf::ui::test {

enum class Backend { Scripted, Fltk };

class Harness {
public:
    virtual ~Harness() = default;
    virtual Window& window() = 0;

    // Shows the window and waits until it is on the screen.
    virtual void showWindow() = 0;
    // A left click on the middle of control id (a top-level control), or at a
    // point of the client area.
    virtual void click(ControlId id) = 0;
    virtual void clickRow(ControlId list, int row) = 0;
    // The down arrow key, with the keyboard in list view list (after a click
    // on one of its rows).
    virtual void arrowDown(ControlId list) = 0;
    // Drags files or folders (absolute paths) from a file manager onto a
    // list view and lets go over its middle.
    virtual void dropFiles(ControlId list, const std::vector<std::string>& paths) = 0;
    // Clicks into a field or spin, selects its text and types text over it.
    virtual void typeInto(ControlId id, const std::string& text) = 0;
    // The up arrow of a spin.
    virtual void spinUp(ControlId id) = 0;
    virtual void pressDelete() = 0;
    virtual void requestClose() = 0;
    // The next message box, with this title, will be answered so: a
    // deliberate choice of the button, whichever Enter would take.
    virtual void answerNextMessage(const std::string& title, MessageAnswer answer) = 0;
    // The next message box, with this title, gets Enter.
    virtual void pressEnterOnNextMessage(const std::string& title) = 0;
    // The next colour chooser, with this title, will be accepted as it
    // stands (its start colour) or cancelled.
    virtual void answerNextColour(const std::string& title, imaging::Rgb start, bool accept) = 0;
    // The next folder chooser, with this title, will be given folder typed
    // into it, or cancelled when folder is empty.
    virtual void answerNextFolder(const std::string& title, const std::string& folder) = 0;
    // The next question for a secret, with this title, will get secret typed
    // and confirmed, or be cancelled when there is none.
    virtual void answerNextSecret(const std::string& title,
                                  const std::optional<std::string>& secret) = 0;
    // The same for a question whose typing is shown.
    virtual void answerNextText(const std::string& title,
                                const std::optional<std::string>& text) = 0;
    // Waits until the dialog answered by answerNext... is gone.
    virtual void finishAnswers() = 0;

    // The events the window delivers until count have come (or a few
    // seconds passed), plus any that follow at once.
    std::vector<Event> events(std::size_t count);
    // Every event that arrives within a short while: for checks that an
    // action delivered nothing.
    std::vector<Event> eventsSoon();
};

// The harness of a backend with a window titled title, client area w x h.
// Fails the current test (and returns nullptr) when the backend cannot start.
std::unique_ptr<Harness> makeHarness(Backend backend, const std::string& title, int width,
                                     int height);

} // namespace pf::ui::test
