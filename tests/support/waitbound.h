#pragma once

// How long any test waits for what it expects before it gives up and fails, in milliseconds.
// A test waits for the condition it checks, never for a guessed time, so this bound costs time
// only when the test fails; it is generous because a machine busy with parallel builds and tests
// can take many times as long as a quiet one for a step that takes milliseconds there. Every wait
// of the C++ tests uses it, and the QML harness publishes it to the QML tests as Harness.timeout.
// Plain C++ with no Qt, so that the platform layer's tests, also built for Windows, use it too.

namespace TestSupport {

inline constexpr int kWaitBoundMs = 120'000;

} // namespace TestSupport
