#include <cstdio>

// The console tool that points the shared table folder at the user's profile; its work arrives with its own
// change. Until then it only says so.
int main() {
    std::puts("netdirfix: nothing to do on this system.");
    return 0;
}
