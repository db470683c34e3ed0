// A shared object by the window module's name that lacks its entry.
extern "C" int korvex_sdl_something_else() {
    return 1;
}
