// Fontconfig, under pango, keeps its font caches until the process ends and
// never frees them; the leak checker of sanitized builds would report them in
// every program that draws text. Everything else is still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// A suppressed leak is expected, not news: the checker's tally of suppressions
// would otherwise end the standard error of every command that draws text.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
