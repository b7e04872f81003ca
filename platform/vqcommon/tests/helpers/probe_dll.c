/* A minimal DLL for module-loading tests. */
__declspec(dllexport) int vqcommon_probe_answer(void) { return 42; }
