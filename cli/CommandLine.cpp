/*
 * Decides whether arguments go to a command or to the window, and dispatches commands.
 * runCommandLine answers help and version itself and hands the remaining arguments to the build or
 * rotate runner. The program's help text is built from kProgramHelp plus each command's
 * CommandHelp from commandHelps, so the usage screen lists every command's synopsis. Both standard
 * streams are wrapped in EscapedOutput for the whole run, which covers the runners' output too.
 */
#include "cli/CommandLine.h"

#include "cli/BuildCommand.h"
#include "cli/EscapedOutput.h"
#include "cli/RotateCommand.h"

#include <iostream>

namespace pf::cli {

namespace {

// The name stays empty so that commandLineName yields a plain "pictureforge" on the usage line.
const CommandHelp kProgramHelp = {
    "",
    "[PICTURE... | FOLDER]",
    R"(Pictureforge turns a set of photos into a static HTML gallery and can
publish it by FTP.

Without a command it opens the desktop program, a German two-step form. The
pictures or the folder named on the command line are put into its picture
list, as its single-files or folder button would list them. A first argument
that is a command word or begins with "-" is read as a command; to open a
picture named like a command, write "./build" or put "--" before it.

The commands build a gallery (build) or turn picture files (rotate) without
a window; "pictureforge COMMAND --help" describes each.
)",
    {
        {"help", OptionKind::Flag, "", "show this help and exit"},
        {"version", OptionKind::Flag, "", "show the version and exit"},
    },
    {
        {0, "the window was closed, or the help or version was shown"},
        {1, "the window could not be opened (no display)"},
        {2, "a named picture or folder cannot be opened, or the command line was wrong"},
    },
    {
        {"files",
         R"($XDG_CONFIG_HOME/pictureforge/ftp.dat (~/.config/pictureforge/ftp.dat)
    How to publish: host, user name, password (unless "Kennwort
    speichern" is off), protocol (ftps, sftp, ftp; none means ftps),
    remote folder, active mode and SFTP key file, saved by the window's
    "Speichern" (mode 0600, its folder 0700) and read at start-up and by
    "build --publish". While it does not exist, a "ftp.dat" in the current
    folder is read instead.
$XDG_CONFIG_HOME/pictureforge/trusted-hosts
    The certificates and SSH host keys trusted on the user's word (the
    window's "Ja", --ftp-trust): one SHA256 fingerprint per server, mode
    0600.
~/.ssh/known_hosts
    OpenSSH's known host keys, which sftp trusts too.
/usr/share/doc/pictureforge/hilfe/index.html
    The German help page, opened by the window's link button.
)"},
        {"environment",
         R"(PICTUREFORGE_FTP_PASSWORD
    The password for "build --publish", instead of the settings file's;
    with an SFTP key file, the key's passphrase.
XDG_CONFIG_HOME, HOME
    Where the settings file lives.
DISPLAY
    The X display the window opens on.
)"},
    },
};

// The program's help with a usage line for each command under its own.
std::string programUsage()
{
    CommandHelp help = kProgramHelp;
    for (const CommandHelp* command : commandHelps())
        help.synopsis += "\n       " + commandLineName(*command) + " " + command->synopsis;
    return renderUsage(help);
}

bool isCommandWord(const std::string& argument)
{
    // "help" counts as a command word so that runCommandLine can answer it with the program usage.
    return argument == "build" || argument == "rotate" || argument == "help";
}

} // namespace

bool isCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    const std::string& first = arguments.front();
    // "--" hands everything after it to the window, even command words or names beginning with
    // "-".
    if (first == "--")
        return false;
    // A lone "-" is one character long, so it is taken as a picture path; "-x" or "--foo" goes to
    // the command line and is reported there as unknown.
    return isCommandWord(first) || (first.size() > 1 && first.front() == '-');
}

std::vector<std::string> picturesToOpen(const std::vector<std::string>& arguments)
{
    // Only one leading "--" is dropped; a second one is kept as a path.
    if (!arguments.empty() && arguments.front() == "--")
        return {arguments.begin() + 1, arguments.end()};
    return arguments;
}

const CommandHelp& programHelp()
{
    return kProgramHelp;
}

std::vector<const CommandHelp*> commandHelps()
{
    return {&buildCommandHelp(), &rotateCommandHelp()};
}

std::string versionLine()
{
    return std::string("pictureforge ") + PF_VERSION;
}

int runCommandLine(const std::vector<std::string>& arguments)
{
    // Messages name files, and a file's name may hold control characters.
    const EscapedOutput escapedOutput(std::cout);
    // Both wrappers put their stream's original buffer back when this function returns, so they
    // cover everything printed here and by the command runners.
    const EscapedOutput escapedErrors(std::cerr);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" ||
        arguments[0] == "help") {
        (arguments.empty() ? std::cerr : std::cout) << programUsage();
        // Empty arguments are a usage error, so the help goes to standard error with exit code 2,
        // while an explicit help request prints to standard output and succeeds.
        return arguments.empty() ? 2 : 0;
    }
    if (arguments[0] == "--version") {
        std::cout << versionLine() << "\n";
        return 0;
    }
    const std::string& command = arguments[0];
    // The command word is dropped, so each runner sees only its own arguments.
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (command == "build")
        return runBuildCommand(rest);
    if (command == "rotate")
        return runRotateCommand(rest);
    std::cerr << "pictureforge: unknown command or option \"" << command << "\"\n"
              << "(pictureforge --help lists the commands)\n";
    return 2;
}

} // namespace pf::cli
