// Fontconfig (through pango) keeps its font patterns for the life of the process, and SDL's
// D-Bus connection on a desktop lives until exit; the leak checker would report both at exit.
// Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
