#include <cstdio>
#include <cstring>

// The console tool that points the shared table folder at the user's profile. Our table store keeps every
// folder's tables in one file of its own and needs no shared network directory, so there is nothing to set.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
            std::strcmp(argv[i], "/?") == 0) {
            std::puts(
                "Usage: netdirfix\n"
                "\n"
                "Sets the shared network directory of the table store to the user's profile folder, so\n"
                "that several users can share one installation. This system's table store needs no\n"
                "shared network directory: netdirfix says so and changes nothing.\n"
                "  --help  this text");
            return 0;
        }
        std::fprintf(stderr, "netdirfix: unknown argument %s (see netdirfix --help)\n", argv[i]);
        return 2;
    }
    std::puts("netdirfix: nothing set: this system's table store needs no shared network directory.");
    return 0;
}
