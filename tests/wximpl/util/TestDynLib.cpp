// A tiny shared library for the dynamic-loading tests.
extern "C" {
__attribute__((visibility("default"))) int OrvTestDynLibAdd(int a, int b) { return a + b; }
__attribute__((visibility("default"))) int OrvTestDynLibValue = 42;
}
