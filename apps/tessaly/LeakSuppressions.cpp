// What the leak checker of a sanitizer build leaves out at the game's exit, and nothing more.
//
// Fontconfig keeps its configuration, font lists and caches for the life of the process, and
// pango's default font map, which holds them, lives as long as the thread that made it (here the
// main thread, to the end). Letting them go by hand at exit (FcFini) is only safe once no cairo or
// pango object is left anywhere, which the toolkit's process-long caches of text and pictures
// cannot promise: fontconfig then fails an assertion instead. So a sanitizer run would end with a
// report of 80-280 KB "leaked" in thousands of fontconfig's allocations, in which a real leak of
// the game's would hide. Only allocations made inside libfontconfig are left out; a block the
// game allocates and loses is reported as before, whatever library it passes through.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The suppressed blocks are not listed at exit either: a clean run prints nothing.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
