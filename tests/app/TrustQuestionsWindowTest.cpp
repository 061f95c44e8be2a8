// The upload's questions in the real window, answered with the keyboard as a
// hurried user would: Enter, Escape, and only then the deliberate way.

#include "app/WindowJobHost.h"
#include "publish/GalleryUpload.h"
#include "tests/support/XServer.h"
#include "ui/fltk/FltkWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace pf::app::testing {
namespace {

using ui::test::answerWindowWithKeys;
using ui::test::KeyAnswer;

// The fingerprint recorded for the server; it differs from kShown, the one the server presents,
// and that difference is what makes the question a changed certificate.
constexpr const char* kKnown = "SHA256:ewhlbL9IDIYvxbsCfD8x0wpGjLV/PCvBMOLPL6FXQMk";
constexpr const char* kShown = "SHA256:i0uIcG4eLqRKFftosPfewp15Htk7e610/VeIHXhL4lw";

// Enter and Escape on every question must answer no; only the case that presses Ja and then types
// the first eight characters of kShown into the confirmation expects true.
TEST(TrustQuestionsWindow, EnterAndEscapeNeverTrustNorSendUnencrypted)
{
    std::string problem;
    // The dialogs are real windows, so an X server has to run; problem holds the reason when one
    // could not be had.
    ASSERT_TRUE(ui::test::ensureXServer(problem)) << problem;
    auto window = ui::FltkWindow::open("Galerie", 400, 300);
    ASSERT_TRUE(window) << window.error();
    (*window)->show();
    WindowJobHost host(**window);

    publish::TrustQuestion changed;
    changed.kind = publish::ConnectionKind::Ftps;
    changed.server = "127.0.0.1:2121";
    changed.fingerprint = kShown;
    changed.knownFingerprint = kKnown;
    // Without a known fingerprint the same question comes as an unknown certificate, under
    // kTrustTitle instead of the changed title.
    publish::TrustQuestion unknown = changed;
    unknown.knownFingerprint.clear();
    const std::string changedTitle(publish::kChangedTrustTitle);
    const std::string confirmTitle(publish::kConfirmChangeTitle);

    struct Case {
        const char* why;
        std::function<bool()> ask;
        // One entry per dialog the case expects to see, in the order they appear; each is found by
        // its title, and the expectation in the answerer fails when that does not succeed.
        std::vector<std::pair<std::string, KeyAnswer>> answers; // per dialog, in order
        bool expected;
    };
    const Case cases[] = {
        {"a changed certificate, Enter",
         [&] { return host.askTrust(changed); },
         {{changedTitle, {{"Return"}, "", {}}}},
         false},
        {"a changed certificate, Escape",
         [&] { return host.askTrust(changed); },
         {{changedTitle, {{"Escape"}, "", {}}}},
         false},
        {"a changed certificate, Ja and Enter on an empty confirmation",
         [&] { return host.askTrust(changed); },
         {{changedTitle, {{"j"}, "", {}}},
          {confirmTitle, {{"Return"}, "", {}}},
          {changedTitle, {{"Return"}, "", {}}}}, // "stimmen nicht überein": OK
         false},
        {"a changed certificate, Ja and its first eight characters typed",
         [&] { return host.askTrust(changed); },
         {{changedTitle, {{"j"}, "", {}}}, {confirmTitle, {{}, "i0uIcG4e", {"Return"}}}},
         true},
        {"an unknown certificate, Enter",
         [&] { return host.askTrust(unknown); },
         {{std::string(publish::kTrustTitle), {{"Return"}, "", {}}}},
         false},
        {"no TLS offered, Enter",
         [&] { return host.askSendUnencrypted("127.0.0.1:2121"); },
         {{std::string(publish::kUnencryptedTitle), {{"Return"}, "", {}}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Asking blocks until its dialogs close, so the keys have to come from a second thread;
        // the lambda holds c by reference, which stays valid until the join below.
        std::thread answerer([&c] {
            for (const auto& [title, keys] : c.answers)
                EXPECT_TRUE(answerWindowWithKeys(title, keys)) << title;
        });
        const bool answer = c.ask();
        // Joined before the next case starts, so one case's keys cannot reach another case's
        // dialogs.
        answerer.join();
        EXPECT_EQ(answer, c.expected);
    }
}

} // namespace
} // namespace pf::app::testing
