// A loadable module without the window program's entry, for program_start_test.
extern "C" int zetl_plain_module() { return 0; }
