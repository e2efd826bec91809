// Linked into the test executables that load a WebEngine view. WebEngine's own code is not built with
// AddressSanitizer: it mismatches new and delete across its boundary and leaves allocations for the
// process exit, which are not our faults.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0:detect_leaks=0";
}
