// pictureforge: without arguments the desktop program, with a command the
// command line ("build", "rotate").

#include <cstdio>

int main(int argc, char** argv)
{
    (void)argv;
    if (argc > 1) {
        std::fprintf(stderr, "pictureforge: the command line is not available in this build\n");
        return 2;
    }
    std::fprintf(stderr, "usage: pictureforge build|rotate [options] (the window is not available in this build)\n");
    return 2;
}
