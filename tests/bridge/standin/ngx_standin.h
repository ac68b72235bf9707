#pragma once

// The stand-in SDK runtime's own interface for tests, beside the SDK's C functions that it
// exports under their names. It records every SDK call with its arguments as one line of text,
// returns what a test asks for, and reads the pointers it was handed again on every later call
// (as a real runtime may), so that a pointer the bridge let go of shows up.

#include <cstdint>

#if defined(_WIN32)
#if defined(NGX_STANDIN_BUILDING)
#define NGX_STANDIN_API __declspec(dllexport)
#else
#define NGX_STANDIN_API __declspec(dllimport)
#endif
#else
#define NGX_STANDIN_API __attribute__((visibility("default")))
#endif

extern "C" {

// Forgets every call, block, handle and kept pointer, and restores the defaults: every call
// succeeds, the feature is supported, "SuperSampling.Available" is 1 and
// "SuperSampling.NeedsUpdatedDriver" 0, creation yields a handle, both extension lists are empty.
NGX_STANDIN_API void NgxStandinReset();

// Every later call of the SDK function of that name returns the result. A result of the SDK's
// failure class makes the call fail; it then still writes a pointer of its own (never a valid
// one) into its out-pointer, as a failing runtime may.
NGX_STANDIN_API void NgxStandinSetResult(const char *function, uint32_t result);

// The bit set of reasons that the feature requirement query reports (0: supported).
NGX_STANDIN_API void NgxStandinSetFeatureSupported(uint32_t reasons);

// A signed value of the capability parameters; a removed one is left unwritten by a read.
NGX_STANDIN_API void NgxStandinSetCapability(const char *name, int value);
NGX_STANDIN_API void NgxStandinRemoveCapability(const char *name);

// Non-zero: a feature creation succeeds without writing a handle.
NGX_STANDIN_API void NgxStandinSetCreateWithoutHandle(int withoutHandle);

// The names of the instance (device 0) or device (device non-zero) extensions the queries give.
NGX_STANDIN_API void NgxStandinSetExtensions(int device, const char *const *names, uint32_t count);

// The recorded SDK calls since the reset, one line each, valid until the next reset.
NGX_STANDIN_API uint32_t NgxStandinCallCount();
NGX_STANDIN_API const char *NgxStandinCall(uint32_t index);

// Sends an SDK log line (null included) through the logging callback of the common record that
// the initialisation was given, else that of the last discovery record a query was given.
// Returns 0 when no such callback is known.
NGX_STANDIN_API int NgxStandinLog(const char *text);

// Reads every kept pointer again now and describes what it found: the initialisation's data
// path, its first search path and the path list behind its common record, the data path of the
// last discovery record, and the resource records that parameter blocks point at.
NGX_STANDIN_API const char *NgxStandinKept();

} // extern "C"
