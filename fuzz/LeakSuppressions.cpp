// fontconfig keeps what it loads (its configuration, the fonts it found)
// through offsets rather than pointers, so the leak check that follows each
// input takes the first text measurement's loading for a leak. Those blocks
// are the library's own and held for the whole run; our code's leaks are
// still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
