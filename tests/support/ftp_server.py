#!/usr/bin/python3
"""A throwaway FTP server on loopback for the publishing tests and benchmark.

Usage: ftp_server.py ROOT USER PASSWORD PORT_FILE [PORT [PERMISSIONS]]

Binds 127.0.0.1 on a port the kernel chooses (or on PORT, to come back where
a stopped server was), so parallel test programs never race for a port, and
writes that port to PORT_FILE (by rename, so a reader
never sees a half-written number) once the server accepts connections. PERMISSIONS are pyftpdlib's letters
for the user (all a client needs by default; without "d" the server refuses
to delete files, as a host that keeps everything does). Runs
until it is killed; the caller stops it by its process id. Its log on
standard error names every accepted login ("... logged in.").
"""

import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password, port_file = sys.argv[1:5]
    wanted_port = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    permissions = sys.argv[6] if len(sys.argv) > 6 else "elradfmwMT"
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm=permissions)

    handler = FTPHandler
    handler.authorizer = authorizer
    # A refused login answers at once instead of after the usual 3 seconds.
    handler.auth_failed_timeout = 0
    handler.banner = "test server ready"

    server = FTPServer(("127.0.0.1", wanted_port), handler)
    server.max_cons = 256
    port = server.socket.getsockname()[1]

    temporary = port_file + ".tmp"
    with open(temporary, "w") as out:
        out.write(str(port))
    os.replace(temporary, port_file)

    server.serve_forever()


if __name__ == "__main__":
    main()
