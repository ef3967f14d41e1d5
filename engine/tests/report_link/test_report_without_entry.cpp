// A report library that lacks the entry the engine calls.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
