// zm-try-load <library> [export...]: loads the library as the program would (every symbol bound at
// once), looks up each named export, and only then writes "loaded\n" to descriptor 3 and ends with
// 0. It ends with 1 when the loader refused the library, 3 when an export is missing, 2 when it was
// called wrongly. A library that takes its process down while it loads (a file cut short, a
// constructor that crashes or calls exit) takes only this one down: the program runs it before it
// lets a new library replace a working one (win::LoadsInAChild), and takes the word on descriptor 3,
// which no library writes to, as the proof that the load returned: an exit status of 0 alone can
// come from the library's own constructor.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return 1;
    for (int i = 2; i < argc; ++i) {
        if (::dlsym(library, argv[i]) == nullptr) return 3;
    }
    static const char kLoaded[] = "loaded\n";
    const auto length = static_cast<ssize_t>(std::strlen(kLoaded));
    return ::write(3, kLoaded, static_cast<std::size_t>(length)) == length ? 0 : 4;
}
