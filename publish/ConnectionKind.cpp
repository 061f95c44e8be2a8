/*
 * Maps connection kinds to and from their lowercase words and gives each kind's default port.
 */
#include "publish/ConnectionKind.h"

#include "common/TextEncoding.h"

namespace pf::publish {

std::string_view connectionKindName(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::Ftps:
        return "ftps";
    case ConnectionKind::Sftp:
        return "sftp";
    case ConnectionKind::Ftp:
        return "ftp";
    }
    // Reached only for a value outside the three enumerators; it falls back to the ftps word.
    return "ftps";
}

std::optional<ConnectionKind> parseConnectionKind(std::string_view word)
{
    // Lowering first lets "SFTP" or "Sftp" match, since every name is lowercase.
    const std::string lower = text::asciiLower(word);
    for (const ConnectionKind kind :
         {ConnectionKind::Ftps, ConnectionKind::Sftp, ConnectionKind::Ftp})
        if (lower == connectionKindName(kind))
            return kind;
    return std::nullopt;
}

int defaultPortOf(ConnectionKind kind)
{
    return kind == ConnectionKind::Sftp ? 22 : 21;
}

} // namespace pf::publish
