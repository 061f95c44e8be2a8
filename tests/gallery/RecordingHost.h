#pragma once
// A BuildHost for tests: answers from fields, records every call in order as
// one line ("ask ReplaceOutput", "message Problems Fehler: ...", "done 3"),
// and can act at chosen moments (cancel before picture n, a hook when the
// pictures begin).

#include "gallery/BuildHost.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace pf::gallery::testing {

class RecordingHost : public BuildHost {
public:
    Answer replaceAnswer = Answer::Yes;
    Answer openAnswer = Answer::No;
    int cancelBeforePicture = -1; // cancelRequested answers true at this call (0-based)
    std::function<void()> onBeginPictures;

    std::vector<std::string> calls;
    std::vector<int> donePictures;
    int keepAliveCalls = 0;
    int cancelChecks = 0;
    bool wrongThread = false;

    Answer askYesNo(Question question, std::string_view title, std::string_view text) override
    {
        note(std::string("ask ") +
             (question == Question::ReplaceOutput ? "ReplaceOutput" : "OpenGallery") + " " +
             std::string(title) + ": " + std::string(text));
        return question == Question::ReplaceOutput ? replaceAnswer : openAnswer;
    }
    void showMessage(Notice notice, std::string_view title, std::string_view text) override
    {
        static const char* const names[] = {"RawDataCopying", "Problems", "Refused", "KeptFiles",
                                            "UnusableProfiles"};
        note(std::string("message ") + names[static_cast<int>(notice)] + " " + std::string(title) +
             ": " + std::string(text));
    }
    void lockForm() override { note("lock"); }
    void restoreForm() override { note("restore"); }
    void beginPictures(int count) override
    {
        note("begin " + std::to_string(count));
        if (onBeginPictures)
            onBeginPictures();
    }
    void pictureDone(int picture) override
    {
        checkThread();
        donePictures.push_back(picture);
    }
    bool cancelRequested() override
    {
        checkThread();
        return cancelChecks++ == cancelBeforePicture;
    }
    void keepAlive() override
    {
        checkThread();
        ++keepAliveCalls;
    }
    // The calls that start with prefix.
    std::vector<std::string> callsStartingWith(std::string_view prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls) {
            if (call.starts_with(prefix))
                found.push_back(call);
        }
        return found;
    }

private:
    void note(std::string call)
    {
        checkThread();
        calls.push_back(std::move(call));
    }
    void checkThread()
    {
        if (std::this_thread::get_id() != m_thread)
            wrongThread = true;
    }

    std::thread::id m_thread = std::this_thread::get_id();
};

} // namespace pf::gallery::testing
