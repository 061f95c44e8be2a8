// ScriptedWindow's dialogs: each kind answers from its own queue of answers
// the test gave, and every dialog shown is recorded.

#include "common/DesktopOpener.h"
#include "ui/scripted/ScriptedState.h"

namespace pf::ui {

namespace {

// Values outside the listed kinds fall back to "dialog".
const char* dialogKindName(ScriptedWindow::DialogKind kind)
{
    switch (kind) {
    case ScriptedWindow::DialogKind::Folder:
        return "folder";
    case ScriptedWindow::DialogKind::Files:
        return "files";
    case ScriptedWindow::DialogKind::File:
        return "file";
    case ScriptedWindow::DialogKind::Colour:
        return "colour";
    case ScriptedWindow::DialogKind::Text:
        return "text";
    case ScriptedWindow::DialogKind::Secret:
        return "secret";
    }
    return "dialog";
}

// Takes the next queued answer, or records that none was there.
template <typename T>
std::optional<T> nextAnswer(std::deque<T>& answers, std::vector<std::string>& unanswered,
                            const char* kind, std::string_view title)
{
    // A call with nothing queued is noted as "kind: title" in unanswered, and the dialog then acts
    // as if it was cancelled.
    if (answers.empty()) {
        unanswered.push_back(std::string(kind) + ": " + std::string(title));
        return std::nullopt;
    }
    // Answers are taken first in, first out, one for each dialog shown; T may itself be optional,
    // so a queued empty answer differs from an empty queue.
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

void ScriptedWindow::answerMessage(MessageAnswer answer)
{
    m_messageAnswers.push_back(answer);
}

// An empty queued answer stands for Enter; messageBox turns it into the box's default button.
void ScriptedWindow::pressEnterOnMessage()
{
    m_messageAnswers.push_back(std::nullopt);
}

void ScriptedWindow::answerFolder(std::optional<std::string> folder)
{
    m_folderAnswers.push_back(std::move(folder));
}

void ScriptedWindow::answerFiles(std::vector<std::string> files)
{
    m_filesAnswers.push_back(std::move(files));
}

void ScriptedWindow::answerFile(std::optional<std::string> file)
{
    m_fileAnswers.push_back(std::move(file));
}

void ScriptedWindow::answerColour(std::optional<imaging::Rgb> colour)
{
    m_colourAnswers.push_back(colour);
}

// An OK box takes no queued answer; only yes/no boxes consume one.
MessageAnswer ScriptedWindow::messageBox(std::string_view title, std::string_view text,
                                         MessageButtons buttons)
{
    MessageAnswer answer = MessageAnswer::Ok;
    if (buttons != MessageButtons::Ok) {
        // Enter takes the box's default button, as the real one does.
        const MessageAnswer onEnter =
            buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::No;
        auto queued = nextAnswer(m_messageAnswers, m_unanswered, "message", title);
        // No queued answer gives No, Enter gives the default, and a queued Ok gives No, as Escape
        // or the close box would on a yes/no box; Yes or No pass through.
        answer = !queued                         ? MessageAnswer::No
                 : !*queued                      ? onEnter
                 : **queued == MessageAnswer::Ok ? MessageAnswer::No
                                                 : **queued;
    }
    // Every box shown is recorded, OK boxes included, with the answer it gave.
    m_messages.push_back({std::string(title), std::string(text), buttons, answer});
    return answer;
}

std::optional<std::string> ScriptedWindow::chooseFolder(std::string_view title,
                                                        std::string_view startFolder)
{
    auto answer =
        nextAnswer(m_folderAnswers, m_unanswered, dialogKindName(DialogKind::Folder), title);
    std::optional<std::string> folder = answer ? *answer : std::nullopt;
    // A trailing slash is stripped unless it is the whole path: "/home/x/" becomes "/home/x", "/"
    // stays.
    if (folder && folder->size() > 1 && folder->back() == '/')
        folder->pop_back();
    DialogRecord record;
    record.kind = DialogKind::Folder;
    record.title = title;
    record.startFolder = startFolder;
    // A dialog counts as cancelled when no folder came back, whether it was queued as empty or
    // nothing was queued.
    record.cancelled = !folder;
    m_dialogs.push_back(std::move(record));
    return folder;
}

std::vector<std::string> ScriptedWindow::chooseFiles(std::string_view title,
                                                     const FileFilter& filter)
{
    auto answer =
        nextAnswer(m_filesAnswers, m_unanswered, dialogKindName(DialogKind::Files), title);
    // An empty queue and a queued empty list both give no files.
    std::vector<std::string> files = answer ? std::move(*answer) : std::vector<std::string>{};
    DialogRecord record;
    record.kind = DialogKind::Files;
    record.title = title;
    record.filter = filter;
    // An empty list counts as cancelled.
    record.cancelled = files.empty();
    m_dialogs.push_back(std::move(record));
    return files;
}

std::optional<std::string> ScriptedWindow::chooseFile(std::string_view title,
                                                      const FileFilter& filter)
{
    auto answer = nextAnswer(m_fileAnswers, m_unanswered, dialogKindName(DialogKind::File), title);
    std::optional<std::string> file = answer ? *answer : std::nullopt;
    DialogRecord record;
    record.kind = DialogKind::File;
    record.title = title;
    record.filter = filter;
    record.cancelled = !file;
    m_dialogs.push_back(std::move(record));
    return file;
}

std::optional<imaging::Rgb> ScriptedWindow::chooseColour(std::string_view title, imaging::Rgb start)
{
    auto answer =
        nextAnswer(m_colourAnswers, m_unanswered, dialogKindName(DialogKind::Colour), title);
    std::optional<imaging::Rgb> colour = answer ? *answer : std::nullopt;
    DialogRecord record;
    record.kind = DialogKind::Colour;
    record.title = title;
    // The starting colour is kept in the record, so a test can check which colour the dialog was
    // opened with.
    record.startColour = start;
    record.cancelled = !colour;
    m_dialogs.push_back(std::move(record));
    return colour;
}

void ScriptedWindow::answerSecret(std::optional<std::string> secret)
{
    m_secretAnswers.push_back(std::move(secret));
}

std::optional<std::string> ScriptedWindow::askSecret(std::string_view title, std::string_view text)
{
    auto answer =
        nextAnswer(m_secretAnswers, m_unanswered, dialogKindName(DialogKind::Secret), title);
    std::optional<std::string> secret = answer ? *answer : std::nullopt;
    DialogRecord record;
    record.kind = DialogKind::Secret;
    record.title = title;
    // The prompt text is recorded; the answer is returned but not stored in the record.
    record.text = text;
    record.cancelled = !secret;
    m_dialogs.push_back(std::move(record));
    return secret;
}

void ScriptedWindow::answerText(std::optional<std::string> text)
{
    m_textAnswers.push_back(std::move(text));
}

std::optional<std::string> ScriptedWindow::askText(std::string_view title, std::string_view text)
{
    auto answer = nextAnswer(m_textAnswers, m_unanswered, dialogKindName(DialogKind::Text), title);
    std::optional<std::string> typed = answer ? *answer : std::nullopt;
    DialogRecord record;
    record.kind = DialogKind::Text;
    record.title = title;
    record.text = text;
    // A cancelled prompt is recorded with an empty typed text; cancelled tells it apart from an
    // empty answer.
    record.typed = typed.value_or(std::string());
    record.cancelled = !typed;
    m_dialogs.push_back(std::move(record));
    return typed;
}

Status ScriptedWindow::openAddress(std::string_view address)
{
    // An address refused by checkOpenerAddress is returned as it is and is not recorded as opened.
    if (Status checked = checkOpenerAddress(address); !checked)
        return checked;
    // Accepted addresses are only stored in order; nothing is opened.
    m_openedAddresses.emplace_back(address);
    return {};
}

} // namespace pf::ui
