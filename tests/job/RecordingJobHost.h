#pragma once
// A JobHost for tests: answers from fields and records every call in order
// as one line ("ask OpenGallery Datei: ...", "message KeptFiles Hinweis: ...",
// "upload message Meldung:: ...", "status Upload :img0.jpg"), the build's and
// the upload's alike, as one window would see them.

#include "job/JobHost.h"

#include <string>
#include <vector>

namespace pf::job::testing {

class RecordingJobHost final : public JobHost {
public:
    gallery::Answer openAnswer = gallery::Answer::No;
    int cancelBeforePicture = -1; // cancelRequested answers true at this call (0-based)
    UploadLogin login;

    std::vector<std::string> calls;
    int progressCalls = 0;

    gallery::Answer askYesNo(gallery::Question question, std::string_view title,
                             std::string_view text) override
    {
        const bool replace = question == gallery::Question::ReplaceOutput;
        calls.push_back(std::string("ask ") + (replace ? "ReplaceOutput " : "OpenGallery ") +
                        std::string(title) + ": " + std::string(text));
        return replace ? gallery::Answer::Yes : openAnswer;
    }
    void showMessage(gallery::Notice notice, std::string_view title, std::string_view text) override
    {
        static const char* const names[] = {"RawDataCopying", "Problems", "Refused", "KeptFiles",
                                            "UnusableProfiles"};
        calls.push_back(std::string("message ") + names[static_cast<int>(notice)] + " " +
                        std::string(title) + ": " + std::string(text));
    }
    void lockForm() override { calls.push_back("lock"); }
    void restoreForm() override { calls.push_back("restore"); }
    void beginPictures(int count) override { calls.push_back("begin " + std::to_string(count)); }
    void pictureDone(int) override {}
    bool cancelRequested() override { return m_cancelChecks++ == cancelBeforePicture; }

    void showMessage(std::string_view caption, std::string_view text) override
    {
        calls.push_back("upload message " + std::string(caption) + ": " + std::string(text));
    }
    void showUploadProgress() override { calls.push_back("upload shown"); }
    void setStatusText(std::string_view text) override
    {
        calls.push_back("status " + std::string(text));
    }
    void setProgress(int) override { ++progressCalls; }
    void hideUploadControls() override { calls.push_back("upload hidden"); }

    UploadLogin uploadLogin() override
    {
        calls.push_back("upload login");
        return login;
    }
    void openGallery(const std::string& address) override { calls.push_back("open " + address); }

    // The calls that start with prefix.
    std::vector<std::string> callsStartingWith(std::string_view prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.starts_with(prefix))
                found.push_back(call);
        return found;
    }

private:
    int m_cancelChecks = 0;
};

} // namespace pf::job::testing
