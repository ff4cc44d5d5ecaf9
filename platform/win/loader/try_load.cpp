// zm-try-load <library>: loads the library as the program would (every symbol bound at once) and
// ends with 0 when it loaded, 1 when the loader refused it. A library that takes its process down
// while it loads (a file cut short, a constructor that crashes) takes only this one down: the
// program runs it before it lets a new library replace a working one (win::LoadsInAChild).
#include <dlfcn.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    return ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) != nullptr ? 0 : 1;
}
