// Linked into every program the tests run, the start-up driver included: the sanitizer
// build reports leaks of kelo's own code, not of the platform's libraries.
#if defined(KELO_SANITIZE_BUILD)
// Libraries stay loaded until the end: once the OpenGL driver is unloaded, the leak
// checker no longer sees its globals and reports the driver's own caches as leaks.
extern "C" int dlclose(void*)
{
    return 0;
}

// The session bus library, loaded with the platform plug-in, keeps one buffer it never frees;
// the web engine (the export preview's test) leaves its own objects and font caches behind
// at exit, allocated from its own code and the font library's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libQt5WebEngineCore.so\n"
           "leak:libfontconfig.so\n";
}
#endif
