/*
 * Turns each Harness action into the input one backend understands. ScriptedHarness forwards
 * actions and dialog answers to ScriptedWindow's queue, where they take effect when the window's
 * event calls reach them. FltkHarness drives a real FltkWindow on an X server: it computes points
 * from control bounds and runs xdotool to move, click or press keys. It answers dialogs and plays
 * file drops from a background thread in m_answerer, which finishAnswers must join before a new
 * one starts and before the harness goes. Harness::events gathers what the window reports
 * afterwards, and makeHarness builds the harness for a backend.
 */
#include "tests/ui/Harness.h"

#include "common/TextEncoding.h"
#include "tests/support/XServer.h"
#include "tests/support/XdndSource.h"
#include "ui/fltk/FltkWindow.h"
#include "ui/scripted/ScriptedWindow.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pf::ui::test {

using namespace std::chrono_literals;

// First waits up to 5 seconds, 100 ms at a time, until count events have come, then keeps taking
// events until a 150 ms wait brings none. With count 1 and an event after 40 ms, the first loop
// ends and one empty 150 ms wait returns that single event.
std::vector<Event> Harness::events(std::size_t count)
{
    std::vector<Event> taken;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (taken.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (auto event = window().waitEvent(100ms))
            taken.push_back(*event);
    }
    while (auto event = window().waitEvent(150ms))
        taken.push_back(*event);
    return taken;
}

std::vector<Event> Harness::eventsSoon()
{
    // With a count of 0 only the trailing 150 ms wait runs, so an empty result means nothing came
    // within that time.
    return events(0);
}

namespace {

class ScriptedHarness final : public Harness {
public:
    ScriptedHarness(const std::string& title, int width, int height)
        : m_window(title, width, height)
    {
    }
    Window& window() override { return m_window; }
    void showWindow() override { m_window.show(); }
    void click(ControlId id) override { m_window.click(id); }
    void clickRow(ControlId list, int row) override { m_window.clickRow(list, row); }
    void arrowDown(ControlId list) override
    {
        // Selects the row after the current one by key; with nothing selected (-1) that is row 0.
        m_window.selectRowByKey(list, m_window.selectedIndex(list) + 1);
    }
    void dropFiles(ControlId list, const std::vector<std::string>& paths) override
    {
        m_window.dropFiles(list, paths);
    }
    void typeInto(ControlId id, const std::string& text) override { m_window.type(id, text); }
    void spinUp(ControlId id) override { m_window.move(id, m_window.value(id) + 1); }
    void pressDelete() override { m_window.pressDelete(); }
    void requestClose() override { m_window.requestClose(); }
    void answerNextMessage(const std::string&, MessageAnswer answer) override
    {
        // Only Yes and No are queued; an Ok box is left without a queued answer.
        if (answer != MessageAnswer::Ok)
            m_window.answerMessage(answer);
    }
    void pressEnterOnNextMessage(const std::string&) override { m_window.pressEnterOnMessage(); }
    void answerNextColour(const std::string&, imaging::Rgb start, bool accept) override
    {
        m_window.answerColour(accept ? std::optional(start) : std::nullopt);
    }
    void answerNextFolder(const std::string&, const std::string& folder) override
    {
        m_window.answerFolder(folder.empty() ? std::nullopt : std::optional(folder));
    }
    void answerNextSecret(const std::string&, const std::optional<std::string>& secret) override
    {
        m_window.answerSecret(secret);
    }
    void answerNextText(const std::string&, const std::optional<std::string>& text) override
    {
        m_window.answerText(text);
    }
    // Scripted answers sit in the window's queue, so there is no thread to wait for.
    void finishAnswers() override {}

private:
    ScriptedWindow m_window;
};

class FltkHarness final : public Harness {
public:
    explicit FltkHarness(std::unique_ptr<FltkWindow> window) : m_window(std::move(window)) {}
    // Joins any answering or dropping thread before the window it talks to is destroyed.
    ~FltkHarness() override { finishAnswers(); }

    Window& window() override { return *m_window; }

    void showWindow() override
    {
        // Without a window manager the window maps at once. The pointer rests
        // inside it, as X gives the keyboard to the window under the pointer.
        m_window->show();
        xdotool({"mousemove", "--window", xid(), "1", "1"});
        (void)m_window->waitEvent(100ms);
    }

    void click(ControlId id) override
    {
        const Rect r = m_window->bounds(id);
        // The middle of the bounds: for the sample button at 320, 10, 100 by 24 that is 370, 22.
        clickAt(r.x + r.width / 2, r.y + r.height / 2);
    }

    void clickRow(ControlId list, int row) override
    {
        if (row < 0) {
            const Rect r = m_window->bounds(list);
            // A negative row means the empty part of the list, 8 pixels above its bottom edge; for
            // the sample list at 10, 10, 300 by 150 that is 160, 152.
            clickAt(r.x + r.width / 2, r.y + r.height - 8);
            return;
        }
        const auto rowBounds = m_window->listRowBounds(list, row);
        // ASSERT returns from clickRow only; the caller goes on after the failure is recorded.
        ASSERT_TRUE(rowBounds) << "row " << row << " is not in sight";
        clickAt(rowBounds->x + 20, rowBounds->y + rowBounds->height / 2);
    }

    void arrowDown(ControlId) override { xdotool({"key", "Down"}); }

    // A file manager's drop: a text/uri-list of file:// addresses, handed
    // over by the XDND protocol from a thread of its own while the test's
    // thread takes the window's events.
    void dropFiles(ControlId list, const std::vector<std::string>& paths) override
    {
        std::string uriList;
        for (const std::string& path : paths)
            uriList += text::fileAddress(path) + "\r\n";
        const Rect r = m_window->bounds(list);
        // Assigning over a joinable std::thread calls std::terminate, so any earlier answerer is
        // joined first.
        finishAnswers();
        // The thread captures the window id, drop point and list by value because it runs on after
        // dropFiles returns; the test has to call finishAnswers to join it.
        m_answerer = std::thread([window = m_window->nativeWindowId(), x = r.x + r.width / 2,
                                  y = r.y + r.height / 2, uriList] {
            std::string problem;
            EXPECT_TRUE(dropUriList(window, x, y, uriList, problem)) << problem;
        });
    }

    void typeInto(ControlId id, const std::string& text) override
    {
        const Rect r = m_window->bounds(id);
        // Clicking 5 pixels in from the left edge puts the focus in the field; ctrl+a then selects
        // all its text so what is typed replaces it, with --clearmodifiers lifting any modifier
        // still held.
        clickAt(r.x + 5, r.y + r.height / 2);
        xdotool({"key", "--clearmodifiers", "ctrl+a"});
        if (text.empty())
            xdotool({"key", "BackSpace"}); // an empty text empties the field
        else
            xdotool({"type", "--delay", "5", text});
    }

    void spinUp(ControlId id) override
    {
        const Rect r = m_window->bounds(id);
        // The right edge and upper quarter hit the up arrow: for the sample spin at 200, 245, 50
        // by 20 that is 245, 250.
        clickAt(r.x + r.width - 5, r.y + r.height / 4);
    }

    void pressDelete() override { xdotool({"key", "Delete"}); }

    void requestClose() override { sendCloseRequest(m_window->nativeWindowId()); }

    void answerNextMessage(const std::string& title, MessageAnswer answer) override
    {
        // "j" is the key of "Ja" (its underlined letter) in both kinds of
        // question; Enter would take "Nein" where that is the default.
        const char* key = answer == MessageAnswer::No    ? "Escape"
                          : answer == MessageAnswer::Yes ? "j"
                                                         : "Return";
        answerWithKeys(title, {{key}, "", {}});
    }

    void pressEnterOnNextMessage(const std::string& title) override
    {
        answerWithKeys(title, {{"Return"}, "", {}});
    }

    void answerNextColour(const std::string& title, imaging::Rgb, bool accept) override
    {
        answerWithKeys(title, {{accept ? "Return" : "Escape"}, "", {}});
    }

    void answerNextFolder(const std::string& title, const std::string& folder) override
    {
        // The desktop's chooser takes a typed location after Ctrl+L.
        if (folder.empty())
            answerWithKeys(title, {{"Escape"}, "", {}});
        else
            answerWithKeys(title, {{"ctrl+l", "ctrl+a"}, folder, {"Return"}});
    }

    void answerNextSecret(const std::string& title,
                          const std::optional<std::string>& secret) override
    {
        if (secret)
            answerWithKeys(title, {{}, *secret, {"Return"}});
        else
            answerWithKeys(title, {{"Escape"}, "", {}});
    }

    void answerNextText(const std::string& title, const std::optional<std::string>& text) override
    {
        // The text question is answered with the same keys as the secret one: the text and Return,
        // or Escape for none.
        answerNextSecret(title, text);
    }

    void finishAnswers() override
    {
        if (m_answerer.joinable())
            m_answerer.join();
    }

private:
    // Answers the window titled title from a background thread, while the
    // test's own thread waits inside the dialog call.
    void answerWithKeys(const std::string& title, KeyAnswer answer)
    {
        // Joined first for the same reason as in dropFiles; the title is copied and the answer
        // moved into the thread, because this thread will be blocked inside the dialog call.
        finishAnswers();
        m_answerer = std::thread(
            [title, answer = std::move(answer)] { answerWindowWithKeys(title, answer); });
    }

    // xdotool takes the X window id as a decimal number.
    std::string xid() const { return std::to_string(m_window->nativeWindowId()); }

    void xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        // An ASSERT here returns from this helper only, so the action that called it carries on
        // after a failed command.
        ASSERT_EQ(runProgram(args), 0) << "xdotool " << args[1] << " failed";
    }

    void clickAt(int x, int y)
    {
        // Events from one xdotool run reach the server in order, so the click
        // lands where the pointer went; "--sync" would wait forever for a
        // move to where the pointer already is.
        xdotool(
            {"mousemove", "--window", xid(), std::to_string(x), std::to_string(y), "click", "1"});
    }

    std::unique_ptr<FltkWindow> m_window;
    std::thread m_answerer;
};

} // namespace

std::unique_ptr<Harness> makeHarness(Backend backend, const std::string& title, int width,
                                     int height)
{
    // The scripted backend needs no X server.
    if (backend == Backend::Scripted)
        return std::make_unique<ScriptedHarness>(title, width, height);
    std::string problem;
    if (!ensureXServer(problem)) {
        // ADD_FAILURE does not stop the test, so nullptr is returned for the caller's ASSERT to
        // end it.
        ADD_FAILURE() << problem;
        return nullptr;
    }
    // open reports failure through error() rather than a null window.
    auto window = FltkWindow::open(title, width, height);
    if (!window) {
        ADD_FAILURE() << window.error();
        return nullptr;
    }
    return std::make_unique<FltkHarness>(std::move(window).value());
}

} // namespace pf::ui::test
