/* A minimal DLL for the load benchmark: one export and nothing else, so that
 * loading it costs what loading any DLL costs. */
__declspec(dllexport) int MinimalCall(void) { return 1; }
