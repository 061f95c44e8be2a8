/*
 * Plays the dragging side of an XDND drop for tests. dropUriList opens its own X connection and
 * makes a tiny source window that owns XdndSelection. It sends XdndEnter and XdndPosition to the
 * target, waits for XdndStatus, and sends XdndDrop if the target accepts, then waits for
 * XdndFinished. While it waits, waitFor hands every other event to answerRequests, which writes
 * the URI list into the property the target names and replies with SelectionNotify. On failure it
 * sends XdndLeave; it then destroys the source window, and Connection closes the display when the
 * function returns.
 */
#include "tests/support/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace pf::ui::test {

namespace {

// Sent in the top byte of XdndEnter's second long: 5 << 24 is 83886080.
constexpr long kXdndVersion = 5;

// Owns the display opened from the environment's DISPLAY and closes it once when it leaves scope;
// copying is deleted so no second object closes it, and get returns null when opening failed.
class Connection {
public:
    Connection() : m_display(XOpenDisplay(nullptr)) {}
    ~Connection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* get() const { return m_display; }

private:
    Display* m_display;
};

Atom atom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

// Fills a 32-bit ClientMessage the way XDND lays it out, with the source window in the first long.
// With an empty event mask X delivers it to the client that created target, and the flush sends it
// at once rather than leaving it in the output buffer.
void sendMessage(Display* display, Window target, Window source, Atom type, long l1, long l2,
                 long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Waits up to a few seconds for an event that wanted accepts; the events
// before it are handled by onOther (the selection request may come first).
template <typename Wanted, typename Other>
bool waitFor(Display* display, Wanted wanted, Other onOther)
{
    // Polls instead of blocking in XNextEvent so the ten-second deadline is checked; XPending does
    // not block, and the inner loop drains every queued event before the 10 ms sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (wanted(event))
                return true;
            onOther(event);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

bool dropUriList(unsigned long target, int x, int y, const std::string& uriList,
                 std::string& problem)
{
    Connection connection;
    Display* display = connection.get();
    if (!display) {
        problem = "cannot open the display";
        return false;
    }
    const Window targetWindow = target;
    // An unmapped 1 by 1 window whose only use is to be the drag source's identity in messages and
    // the owner of the selection.
    const Window source =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = atom(display, "XdndSelection");
    const Atom uriListType = atom(display, "text/uri-list");
    // Owning XdndSelection makes the target's conversion request for the dropped data arrive on
    // this connection as a SelectionRequest.
    XSetSelectionOwner(display, selection, source, CurrentTime);

    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // XdndPosition carries root-window coordinates, so the point given relative to target is
    // translated; the child window found there is not used.
    XTranslateCoordinates(display, targetWindow, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);

    // Hands the list over when the target asks for it.
    const auto answerRequests = [&](const XEvent& event) {
        if (event.type != SelectionRequest)
            return;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // A reply with property None tells the requestor the conversion was refused; it is
        // replaced only when the request is for XdndSelection and names a property to write.
        reply.xselection.property = None;
        if (request.selection == selection && request.property != None) {
            XChangeProperty(display, request.requestor, request.property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(uriList.data()),
                            static_cast<int>(uriList.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    };
    const auto isMessage = [&](const char* name) {
        const Atom type = atom(display, name);
        return [type](const XEvent& event) {
            return event.type == ClientMessage && event.xclient.message_type == type;
        };
    };

    // XdndEnter: the version goes in the top byte and bit 0 stays clear, meaning all types are
    // listed in the remaining longs, here only text/uri-list.
    sendMessage(display, targetWindow, source, atom(display, "XdndEnter"), kXdndVersion << 24,
                static_cast<long>(uriListType), 0, 0);
    // Packs root x into the high 16 bits and y into the low ones, so 300, 200 becomes 300 * 65536
    // + 200 = 19661000; copy is the action proposed.
    sendMessage(display, targetWindow, source, atom(display, "XdndPosition"), 0,
                (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
                static_cast<long>(atom(display, "XdndActionCopy")));
    XEvent status{};
    if (!waitFor(
            display,
            [&](const XEvent& event) {
                status = event;
                return isMessage("XdndStatus")(event);
            },
            answerRequests)) {
        problem = "the target sent no XdndStatus";
    } else if (!(status.xclient.data.l[1] & 1)) {
        problem = "the target does not accept the drop there";
    } else {
        sendMessage(display, targetWindow, source, atom(display, "XdndDrop"), 0, CurrentTime, 0, 0);
        // The target fetches the list between the drop and XdndFinished, which is why waitFor
        // keeps answering selection requests here.
        if (!waitFor(display, isMessage("XdndFinished"), answerRequests))
            problem = "the target did not finish the drop";
    }
    // Leave is sent on every failure so the target ends its drag state instead of waiting for a
    // drop that never comes.
    if (!problem.empty())
        sendMessage(display, targetWindow, source, atom(display, "XdndLeave"), 0, 0, 0, 0);
    XDestroyWindow(display, source);
    XFlush(display);
    // Success is judged by problem staying empty, so the caller has to pass it in empty.
    return problem.empty();
}

} // namespace pf::ui::test
