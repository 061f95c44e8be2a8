#pragma once
// One FTP call as the tests make it: the request's fields as arguments, on
// the given session or on one of its own that closes when the call returns.

#include "publish/FtpClient.h"

#include <string>

namespace pf::publish::testing {

inline FtpResult ftpCall(FtpOperation operation, const std::string& host, const std::string& user,
                         const std::string& password, const std::string& folder,
                         const std::string& name1, const std::string& name2 = {},
                         TransferProgress* progress = nullptr, FtpSession* session = nullptr)
{
    FtpSession::Request request;
    request.kind = ConnectionKind::Ftp; // the pyftpdlib server speaks no TLS
    request.host = host;
    request.user = user;
    request.password = password;
    request.folder = folder;
    request.name1 = name1;
    request.name2 = name2;
    request.progress = progress;
    request.operation = operation;
    if (session)
        return session->run(request);
    FtpSession own;
    return own.run(request);
}

} // namespace pf::publish::testing
