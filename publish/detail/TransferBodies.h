#pragma once
// What travels on a data connection: the passes of an uploaded file, and the
// small texts the upload stores and reads. Private to publish/.

#include "files/InputFile.h"
#include "publish/FtpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf::publish::detail {

// The passes of one upload: pass i of n sets the progress to i x 100 / n
// rounded up, keeps the window alive and reads up to one chunk of the local
// file. libcurl pulls the passes through its read callback, one pass per
// send; passes it did not pull (the server refused the file or the transfer
// broke off) are run afterwards without sending, so the progress values are
// the same whatever happened on the wire. A cancel (asked right after each
// keep-alive) ends the transfer at that pass, and no pass runs after it.
class UploadPasses {
public:
    UploadPasses(const std::string& localPath, TransferProgress* progress)
        : m_progress(progress), m_file(localPath, files::FollowLinks::No)
    {
        if (!m_file.isOpen() || m_file.size() == 0)
            return;
        const std::uint64_t size = m_file.size();
        m_chunk = size < kTransferChunkSize ? static_cast<std::size_t>(size) : kTransferChunkSize;
        m_passes = size / m_chunk + 1;
    }
    UploadPasses(const UploadPasses&) = delete;
    UploadPasses& operator=(const UploadPasses&) = delete;

    // False for an empty, missing, unreadable file, a folder, a FIFO or a
    // symbolic link (never followed: it could point at any private file):
    // no pass runs.
    bool hasPasses() const { return m_passes > 0; }
    bool started() const { return m_done > 0; }
    // The bytes handed to libcurl so far.
    std::uint64_t bytesRead() const { return m_bytes; }
    bool cancelled() const { return m_cancelled; }

    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* self)
    {
        auto& passes = *static_cast<UploadPasses*>(self);
        return passes.nextPass(buffer, size * count);
    }

    void runRemainingPasses()
    {
        std::vector<char> scratch(m_chunk);
        while (m_done < m_passes && !m_cancelled)
            (void)nextPass(scratch.data(), scratch.size());
    }

private:
    std::size_t nextPass(char* buffer, std::size_t capacity)
    {
        if (m_done >= m_passes)
            return 0; // end of the upload
        ++m_done;
        if (m_progress) {
            m_progress->setProgress(static_cast<int>((m_done * 100 + m_passes - 1) / m_passes));
            m_progress->keepAlive();
            if (m_progress->transferCancelled()) {
                m_cancelled = true;
                return CURL_READFUNC_ABORT; // libcurl ends with CURLE_ABORTED_BY_CALLBACK
            }
        }
        const std::size_t wanted = capacity < m_chunk ? capacity : m_chunk;
        const std::size_t read =
            m_file.read({reinterpret_cast<std::uint8_t*>(buffer), wanted}).bytes;
        m_bytes += read;
        return read;
    }

    TransferProgress* m_progress;
    files::InputFile m_file;
    std::size_t m_chunk = 0;
    std::uint64_t m_passes = 0;
    std::uint64_t m_done = 0;
    std::uint64_t m_bytes = 0;
    bool m_cancelled = false;
};

// A small file held in memory, sent (StoreText) or received (ReadText) on
// the data connection. What is received beyond kMaxReadTextBytes ends the
// transfer: such a file is not the one asked for.
struct TextTransfer {
    std::string_view outgoing;
    std::string* incoming = nullptr;
    std::size_t moved = 0;

    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* self)
    {
        auto& transfer = *static_cast<TextTransfer*>(self);
        const std::string_view rest = transfer.outgoing.substr(transfer.moved);
        const std::size_t length = std::min(rest.size(), size * count);
        rest.copy(buffer, length);
        transfer.moved += length;
        return length;
    }

    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self)
    {
        const std::size_t length = size * count;
        auto* transfer = static_cast<TextTransfer*>(self);
        if (!transfer || !transfer->incoming)
            return length; // no call of ours reads anything else: dropped
        if (transfer->incoming->size() + length > kMaxReadTextBytes)
            return 0; // libcurl ends the transfer with a write error
        transfer->incoming->append(data, length);
        transfer->moved += length;
        return length;
    }
};

} // namespace pf::publish::detail
