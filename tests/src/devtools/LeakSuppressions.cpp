// Fontconfig keeps its configuration and caches for the life of the process; under the leak
// checker they look like leaks at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
