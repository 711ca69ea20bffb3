// fontconfig keeps what it loads (its configuration, the fonts it found)
// through offsets rather than pointers, so the leak check that follows each
// input takes the first text measurement's loading for a leak. Those blocks
// are the library's own and held for the whole run; our code's leaks are
// still reported. The sanitizer runtime asks the program for this list, so
// it is seen from outside the program even where symbols are hidden.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
