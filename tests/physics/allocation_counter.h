#pragma once

// The test program replaces the global operator new so a test can count heap allocations
// made during a stretch of code (for example, steps that must not allocate).
namespace engine::physics::testing {

/// Starts counting from zero.
void StartCountingAllocations();
/// Stops counting; returns how many allocations were made since the start.
long StopCountingAllocations();

}  // namespace engine::physics::testing
